/*
 * Runs WebApp::Get end to end against FakeStore, a PendingStore and real files in a temporary
 * store folder. One group checks that FileInStore and the download routes refuse anything that
 * leads outside the store, whether the path comes from the request or from a damaged record.
 * Another walks the routes and checks the status, the content type and a fragment of each body.
 * The rest cover the limits of query parsing, a store not yet created, and a store that throws.
 */
#include "FakeStore.h"
#include "PendingStore.h"
#include "WebApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace inbox;
using namespace inbox::web;
using inbox::web::test::FakeStore;
using inbox::web::test::SampleReport;

namespace {

// A store folder with an archive, an extracted file, and a secret beside the store.
class StoreFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs apart, and removing the folder first clears anything an
        // earlier run left behind.
        base = fs::temp_directory_path() / ("inbox-web-test-" + std::to_string(::getpid()));
        fs::remove_all(base);
        root = base / "store";
        fs::create_directories(root / "archives");
        fs::create_directories(root / "extracted/1/Workstation/Data");
        Write(root / "archives/Collection_001.zip", "PK zip bytes");
        Write(root / "extracted/1/Workstation/Data/Corvidadata.ini", "[GroupCustomer]\n");
        // secret.txt lies beside the store, not inside it, so it is the target of every path that
        // tries to lead out.
        Write(base / "secret.txt", "not yours");
        // One link leads out to the secret and one stays inside, pointing at the archive, so a
        // link is judged by where it resolves and not by being a link.
        fs::create_symlink(base / "secret.txt", root / "extracted/1/link-out");
        fs::create_symlink(root / "archives/Collection_001.zip", root / "extracted/1/link-in");
    }
    void TearDown() override { fs::remove_all(base); }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path base, root;
};

}  // namespace

TEST_F(StoreFolder, FilesAreServedOnlyFromInsideTheStore)
{
    const std::string folder = root.string();
    struct Case {
        std::string relative;
        bool served;
    };
    const Case cases[] = {
        {"archives/Collection_001.zip", true},
        {"extracted/1/Workstation/Data/Corvidadata.ini", true},
        {"extracted/1/link-in", true},            // a link that stays inside
        {"extracted/1/link-out", false},          // a link that leads out
        {"../secret.txt", false},
        {"archives/../../secret.txt", false},
        {(base / "secret.txt").string(), false},  // absolute
        {"/etc/passwd", false},
        {"archives", false},                      // a folder
        {"archives/missing.zip", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> file = FileInStore(folder, c.relative);
        EXPECT_EQ(file.has_value(), c.served) << c.relative;
        if (file) {
            // A served path must start with the store's canonical root plus a slash; the slash
            // stops a sibling folder that shares the prefix from passing.
            EXPECT_EQ(file->rfind(fs::canonical(root).string() + "/", 0), 0u) << *file;
        }
    }
}

TEST_F(StoreFolder, DownloadsFollowTheStoreNotTheRequest)
{
    FakeStore store(root.string());
    store.reports[1] = SampleReport(1, "Nord");
    store.reports[2] = SampleReport(2, "Evil");
    // Here the record itself names a path outside, so the route must check the stored path as well
    // as the request.
    store.reports[2].files[0].storedPath = "../secret.txt";  // a damaged record never leads out
    // The archive name holds a double quote, used below to test the Content-Disposition value.
    store.quarantine.push_back({5, "2026-12-02 08:00:00", "bad\".zip", "archives/Collection_001.zip", 12, "CRC"});
    WebApp app(store);

    WebResponse archive = app.Get("/reports/1/archive", {});
    EXPECT_EQ(archive.status, 200);
    EXPECT_EQ(archive.filePath, fs::canonical(root / "archives/Collection_001.zip").string());
    EXPECT_EQ(archive.downloadName, "Collection_001.zip");

    WebResponse file = app.Get("/reports/1/files/0", {});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.downloadName, "Corvidadata.ini");

    // files/1 is past the only file, report 3 does not exist, and a path in place of an index is
    // not a route, so each answers 404.
    EXPECT_EQ(app.Get("/reports/1/files/1", {}).status, 404);
    EXPECT_EQ(app.Get("/reports/2/files/0", {}).status, 404);
    EXPECT_EQ(app.Get("/reports/3/archive", {}).status, 404);
    EXPECT_EQ(app.Get("/reports/1/files/../../secret.txt", {}).status, 404);

    WebResponse quarantined = app.Get("/quarantine/5/archive", {});
    EXPECT_EQ(quarantined.status, 200);
    EXPECT_EQ(quarantined.downloadName, "bad\".zip");
    // In the plain filename the quote becomes an underscore, while filename* keeps it,
    // percent-encoded as UTF-8.
    EXPECT_EQ(ContentDisposition(quarantined.downloadName),
              "attachment; filename=\"bad_.zip\"; filename*=UTF-8''bad%22.zip");
    EXPECT_EQ(app.Get("/quarantine/6/archive", {}).status, 404);
}

TEST_F(StoreFolder, AStoreStillBeingSetUpIsServedOnceReady)
{
    // Until a store exists in the folder, both the page route and the JSON route answer 503
    // instead of failing.
    PendingStore store(root.string(), nullptr);
    WebApp app(store);
    const WebResponse page = app.Get("/reports", {});
    EXPECT_EQ(page.status, 503);
    EXPECT_NE(page.body.find("not ready yet"), std::string::npos);
    EXPECT_EQ(app.Get("/api/reports", {}).status, 503);

    // Once a store is created in the folder, the same WebApp answers 200 on the next request, with
    // an empty list.
    std::unique_ptr<Store> writer = OpenStore(root.string(), StoreMode::ReadWrite);
    const WebResponse ready = app.Get("/api/reports", {});
    EXPECT_EQ(ready.status, 200);
    EXPECT_NE(ready.body.find("\"total\":0"), std::string::npos) << ready.body;
    EXPECT_EQ(app.Get("/quarantine", {}).status, 200);
}

TEST(WebApp, RoutesAnswerPagesJsonAndNotFound)
{
    FakeStore store;
    store.reports[1] = SampleReport(1, "Nord");
    // The JSON still lists a link to report 99, which is missing, among the earlier reports.
    store.reports[1].earlierReports = {99};  // a link to a report no longer there still shows
    WebApp app(store);
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* contains;
    };
    const Case cases[] = {
        {"/reports", 200, "text/html", "<td class=\"customer\">Nord</td>"},
        {"/reports/1", 200, "text/html", "Installation report 1"},
        {"/reports/2", 404, "text/html", "Report 2 is not in the inbox."},
        {"/api/reports", 200, "application/json", "\"total\":1,\"offset\":0,\"limit\":50,\"reports\":[{\"id\":1,"},
        {"/api/reports/1", 200, "application/json", "\"earlier\":[{\"id\":99,"},
        {"/api/reports/2", 404, "application/json", "{\"error\":\"Report 2 not found\"}"},
        {"/quarantine", 200, "text/html", "0 archives could not be taken in"},
        {"/api/quarantine", 200, "application/json", "{\"archives\":[]}"},
        {"/style.css", 200, "text/css", "@media print"},
        {"/reports/1x", 404, "text/html", "Not found"},
        {"/reports/99999999999999999999", 404, "text/html", "Not found"},
        {"/api/nothing", 404, "application/json", "not found"},
    };
    for (const Case& c : cases) {
        const WebResponse r = app.Get(c.path, {});
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.contentType.rfind(c.type, 0), 0u) << c.path << ": " << r.contentType;
        EXPECT_NE(r.body.find(c.contains), std::string::npos) << c.path << ": " << r.body.substr(0, 300);
    }
    // The root redirects with 303 to the report list.
    const WebResponse root = app.Get("/", {});
    EXPECT_EQ(root.status, 303);
    EXPECT_EQ(root.location, "/reports");
}

TEST(WebApp, ListQueryFromTheFormWithSaneLimits)
{
    // The to date is malformed, the offset negative and the limit far too large, to show that each
    // is corrected or dropped rather than rejected.
    const QueryParams params = {{"customer", "Nord"}, {"customer_id", "C-1"}, {"serial", "SN"},
                                {"product", "Aldera"}, {"region", "Europe"}, {"from", "2026-01-01"},
                                {"to", "2026-13-0x"}, {"has_no", "1"}, {"missing", "0"},
                                {"duplicates", "true"}, {"offset", "-5"}, {"limit", "100000"}};
    const ReportQuery q = ListQueryFrom(params);
    EXPECT_EQ(q.customer, "Nord");
    EXPECT_EQ(q.customerId, "C-1");
    EXPECT_EQ(q.serialNumber, "SN");
    EXPECT_EQ(q.product, "Aldera");
    EXPECT_EQ(q.region, "Europe");
    EXPECT_EQ(q.receivedFrom, "2026-01-01");
    EXPECT_EQ(q.receivedTo, "");  // malformed: ignored, not passed on
    EXPECT_TRUE(q.hasNoAnswers);
    EXPECT_FALSE(q.missingMandatory);
    EXPECT_TRUE(q.duplicatesOnly);
    EXPECT_FALSE(q.quarantinedOnly);
    EXPECT_EQ(q.offset, 0);
    // A negative offset becomes 0 and the limit is capped at 500; "0" counts as off, while "1" and
    // "true" count as on.
    EXPECT_EQ(q.limit, 500);
}

TEST(WebApp, StoreFailureIsAServerError)
{
    struct BrokenStore : FakeStore {
        // A StoreError thrown by the store becomes a 500 whose body carries its message, on the
        // HTML route and the JSON route alike.
        ReportPage ListReports(const ReportQuery&) override { throw StoreError("database is locked"); }
    } store;
    WebApp app(store);
    const WebResponse page = app.Get("/reports", {});
    EXPECT_EQ(page.status, 500);
    EXPECT_NE(page.body.find("database is locked"), std::string::npos);
    EXPECT_EQ(app.Get("/api/reports", {}).status, 500);
}
