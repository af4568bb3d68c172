// inbox_web_bench STORE_FOLDER [REPORTS]: fills a new store with REPORTS synthetic reports
// (default 10000; every third device reports more than once) and measures, server-side, the
// time `inbox serve` takes to answer the list page, a search, a report page and the JSON.
#include "ReportFields.h"
#include "Store.h"
#include "WebApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace inbox;
using Clock = std::chrono::steady_clock;

namespace {

// The same n always gives the same report. For n = 5 the stamp has month 6, day 6 and time 05:05,
// and the sha256 is "5" left-padded with 63 'a's to 64 characters, so each report gets a distinct
// hash of full length.
NewReport Synthetic(int n)
{
    NewReport r;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-%02d-%02d %02d:%02d:00", 1 + n % 12, 1 + n % 28, n % 24, n % 60);
    r.archive.archiveName = "Collection_" + std::to_string(n) + ".zip";
    r.archive.archivePath = "archives/" + r.archive.archiveName;
    r.archive.sha256 = std::to_string(n);
    r.archive.sha256.insert(0, 64 - r.archive.sha256.size(), 'a');
    r.archive.size = 4096 + n;
    r.archive.receivedAt = stamp;
    r.contentSha256 = r.archive.sha256;
    r.extractedFolder = "extracted/" + std::to_string(n);
    // Gives every row of the field table a value, in table order, so each synthetic report is
    // complete whatever the table holds.
    for (size_t i = 0; i < ReportFieldDefs().size(); ++i) {
        const ReportFieldDef& f = ReportFieldDefs()[i];
        std::string value;
        const std::string key = f.key;
        // Answers are "1" (Yes) unless n + i is a multiple of 23 (e.g. n = 20, i = 3), which gives
        // "2" (No), so the has_no search finds some reports. Serials repeat every 3000: with 10000
        // reports, SN-1 belongs to reports 1, 3001, 6001 and 9001. The other texts carry 0xA5, the
        // report file's stored line break.
        if (f.kind == FieldKind::YesNo)
            value = (n + static_cast<int>(i)) % 23 == 0 ? "2" : "1";
        else if (key == "CustomerName")
            value = "Customer " + std::to_string(n);
        else if (key == "ProductSerialNumber")
            value = "SN-" + std::to_string(n % 3000);  // devices with several reports
        else if (key == "CustomerRegion")
            value = n % 2 ? "Europe" : "Asia Pacific";
        else if (f.kind == FieldKind::Date)
            value = "2026-11-20";
        else if (f.kind == FieldKind::DoneFlag)
            value = "true";
        else
            value = "value of " + key + " \xA5 second line";
        r.values.emplace_back(key, value);
    }
    r.description.present = true;
    r.description.subject = "Installation Report";
    r.description.problem = "see xml report.";
    // One extracted file is listed, under the report's own extracted folder.
    r.files.push_back({"Workstation/Data/Corvidadata.ini", r.extractedFolder + "/Workstation/Data/Corvidadata.ini", 900});
    return r;
}

// Median and worst of `runs` answers to one request, in milliseconds.
void Measure(web::WebApp& app, const char* label, const std::string& path, const web::QueryParams& params, int runs)
{
    // Only the last run's size and status are printed. After sorting, the median is element size/2
    // (index 15 of 30, the upper of the middle two). runs must be at least 1, because ms is
    // indexed without a check.
    std::vector<double> ms;
    size_t bytes = 0;
    int status = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const web::WebResponse r = app.Get(path, params);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        bytes = r.body.size();
        status = r.status;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s status %d, %7zu bytes: median %7.2f ms, worst %7.2f ms (%d runs)\n", label, status, bytes,
                ms[ms.size() / 2], ms.back(), runs);
}

}  // namespace

int main(int argc, char** argv)
{
    // Exits with 2 when no store folder is given.
    if (argc < 2) {
        std::fprintf(stderr, "usage: inbox_web_bench STORE_FOLDER [REPORTS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // std::stoi throws when the count is not a number.
    const int count = argc > 2 ? std::stoi(argv[2]) : 10000;
    // Deletes everything already in the folder, so the store is always filled from empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        const auto start = Clock::now();
        // The writer lives only in this block, so it is destroyed before the same folder is opened
        // read-only below.
        std::unique_ptr<Store> writer = OpenStore(folder, StoreMode::ReadWrite);
        for (int n = 1; n <= count; ++n)
            writer->AddReport(Synthetic(n));
        std::printf("store filled with %d reports in %.1f s\n", count,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::unique_ptr<Store> store = OpenStore(folder, StoreMode::ReadOnly);
    web::WebApp app(*store);
    const int last = count;
    Measure(app, "list page (newest 50 of all)", "/reports", {}, 30);
    // This offset is the last page of 50. std::max keeps it at 0 when there are fewer reports:
    // with 30 reports the offset is 0, not -20.
    Measure(app, "list page, last (oldest) page", "/reports", {{"offset", std::to_string(std::max(0, count - 50))}}, 30);
    Measure(app, "list page, search customer", "/reports", {{"customer", "Customer 99"}}, 30);
    Measure(app, "list page, has No answers", "/reports", {{"has_no", "1"}}, 30);
    // Uses count, the last synthetic report added, as the report path.
    Measure(app, "report page (with its device's reports)", "/reports/" + std::to_string(last), {}, 30);
    Measure(app, "JSON list", "/api/reports", {}, 30);
    Measure(app, "JSON report", "/api/reports/" + std::to_string(last), {}, 30);
    return 0;
}
