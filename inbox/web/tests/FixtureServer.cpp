// inbox_web_fixture: `inbox serve` over a fixed set of reports held in memory, for the
// browser test. Usage: inbox_web_fixture --listen ADDR:PORT --store DIR (DIR receives the
// reports' archive files, so that downloads can be tried).
#include "FakeStore.h"
#include "Serve.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;
using namespace inbox;
using namespace inbox::web;

namespace {

// The search for "Druckerei" must find exactly one of these.
void AddReports(test::FakeStore& store)
{
    const char* customers[] = {"Druckerei Nord", "Imprimerie du Sud", "Tipografia Est", "Print Works West"};
    int64_t id = 1;
    for (const char* customer : customers) {
        ReportDetail r = test::SampleReport(id, customer);
        r.summary.receivedAt = "2026-12-0" + std::to_string(id) + " 09:30:00";
        r.summary.serialNumber = "SN-" + std::to_string(1000 + id);
        store.reports[id] = r;
        ++id;
    }
    // A report whose texts hold markup and script: shown as text, never run.
    ReportDetail evil = test::SampleReport(id, "<b>Bold</b> & <script>document.title='owned'</script>");
    evil.summary.archiveName = "<img src=x onerror=\"document.title='owned'\">.zip";
    for (QuestionAnswer& q : evil.answers)
        if (q.answer == Answer::No)
            q.comment = "<script>document.title='owned'</script>\r\n<i>not italic</i>";
    evil.description.problem = "<iframe src=\"/reports\"></iframe>";
    evil.files[0].entryName = "Workstation/<svg onload=alert(1)>.ini";
    store.reports[id] = evil;
    store.reports[1].laterReports = {id};
    store.reports[id].earlierReports = {1};
    store.quarantine.push_back({id + 1, "2026-12-07 11:00:00", "truncated.zip", "archives/Collection_001.zip", 12,
                                "the archive is truncated"});
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ServeOptions options;
    std::string error;
    if (!ParseServeArguments(args, options, error)) {
        std::cerr << "inbox_web_fixture: " << error << "\n";
        return 2;
    }
    fs::create_directories(fs::path(options.store) / "archives");
    fs::create_directories(fs::path(options.store) / "extracted/1/Workstation/Data");
    std::ofstream(fs::path(options.store) / "archives/Collection_001.zip") << "PK archive bytes";
    std::ofstream(fs::path(options.store) / "extracted/1/Workstation/Data/Corvidadata.ini") << "[GroupCustomer]\r\n";
    test::FakeStore store(fs::canonical(options.store).string());
    AddReports(store);
    return RunServer(store, options, std::cout, std::cerr);
}
