// The store: duplicates and device chains, the list's search, filters and paging, the
// read-only mode and the schema's version.
#include "Ingest.h"
#include "Store.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace inbox {
namespace {

using test::TempDir;

// Builds a report with six values. sha serves as the archive's hash and file-name stem, while
// contentSha256 depends only on the values. Two calls with the same customer, serial, answer and
// region therefore differ only in their archive.
NewReport MakeReport(const std::string& sha, const std::string& customer, const std::string& serial,
                     const std::string& general2 = "1", const std::string& region = "EMEA")
{
    NewReport r;
    r.archive.archiveName = sha + ".zip";
    r.archive.archivePath = "archives/" + sha + ".zip";
    r.archive.sha256 = sha;
    r.archive.size = 10;
    r.values = {{"CustomerName", customer}, {"CustomerID", "C-" + customer.substr(0, 1)},
                {"CustomerRegion", region}, {"ProductType", "Aldera 800"},
                {"ProductSerialNumber", serial}, {"GeneralQ2YN", general2}};
    r.contentSha256 = ReportContentHash(r.values);
    return r;
}

// Four reports: retry repeats first's content from a new archive, later is the same device with
// GeneralQ2YN changed, and other is a second device. A repeat is marked as a duplicate of the
// first report with that content and stays out of the device's chain of earlier and later reports.
TEST(Store, DuplicatesAndTheDevicesChain)
{
    TempDir root;
    std::unique_ptr<Store> store = OpenStore(root.Path(), StoreMode::ReadWrite);
    std::int64_t first = store->AddReport(MakeReport("a1", "ACME", "SN-1"));
    std::int64_t retry = store->AddReport(MakeReport("a2", "ACME", "SN-1"));  // same report, new archive
    std::int64_t other = store->AddReport(MakeReport("b1", "Beta", "SN-2"));
    // GeneralQ2YN "2" changes the content hash, so later is a new report, not a duplicate.
    std::int64_t later = store->AddReport(MakeReport("a3", "ACME", "SN-1", "2"));

    ReportDetail d = *store->GetReport(retry);
    EXPECT_EQ(d.summary.duplicateOf, first);
    EXPECT_EQ(store->GetReport(later)->summary.duplicateOf, 0);
    d = *store->GetReport(first);
    EXPECT_TRUE(d.earlierReports.empty());
    EXPECT_EQ(d.laterReports, std::vector<std::int64_t>{later}) << "the duplicate is no next report";
    EXPECT_EQ(store->GetReport(later)->earlierReports, std::vector<std::int64_t>{first});
    EXPECT_TRUE(store->GetReport(other)->laterReports.empty());
    // FindArchive looks an archive up by its hash and gives its report's id; an unknown hash or
    // report id gives an empty result.
    EXPECT_EQ(store->FindArchive("a2"), retry);
    EXPECT_FALSE(store->FindArchive("zz"));
    EXPECT_FALSE(store->GetReport(999));
}

TEST(Store, SearchFiltersAndPages)
{
    TempDir root;
    std::unique_ptr<Store> store = OpenStore(root.Path(), StoreMode::ReadWrite);
    store->AddReport(MakeReport("1", "ACME Print", "SN-1"));
    store->AddReport(MakeReport("2", "Beta 100% Print", "SN-2", "2", "APAC"));
    store->AddReport(MakeReport("3", "Gamma_x", "SN-3"));
    ReceivedArchive bad{"bad.zip", "quarantine/4.zip", "4", 3, false, ""};
    // The quarantined archive is recorded apart and left out of the normal list.
    store->AddQuarantine(bad, "not a zip archive");

    // Collects the ids of one page, in the store's order.
    auto ids = [&](const ReportQuery& q) {
        std::vector<std::int64_t> out;
        for (const ReportSummary& s : store->ListReports(q).items)
            out.push_back(s.id);
        return out;
    };
    ReportQuery q;
    // Newest first means highest id first here; the quarantine entry is not among them.
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{3, 2, 1})) << "newest first, quarantine apart";
    q.customer = "print";
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{2, 1})) << "case-insensitive substring";
    // % and _ would be wildcards in an SQL LIKE pattern; the filter takes them as plain
    // characters.
    q.customer = "100%";
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{2})) << "% is literal";
    q.customer = "a_x";
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{3})) << "_ is literal";
    q = ReportQuery{};
    // Region matching ignores case too.
    q.region = "apac";
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{2}));
    q = ReportQuery{};
    q.serialNumber = "SN-3";
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{3}));
    q = ReportQuery{};
    q.hasNoAnswers = true;
    // Only report 2 has GeneralQ2YN "2", the one No answer.
    EXPECT_EQ(ids(q), (std::vector<std::int64_t>{2}));
    q = ReportQuery{};
    q.missingMandatory = true;
    // MakeReport fills only six keys, so every report lacks mandatory fields.
    EXPECT_EQ(ids(q).size(), 3u) << "these reports lack most mandatory fields";
    q = ReportQuery{};
    q.quarantinedOnly = true;
    ReportPage quarantined = store->ListReports(q);
    ASSERT_EQ(quarantined.items.size(), 1u);
    EXPECT_EQ(quarantined.items[0].quarantineReason, "not a zip archive");
    q = ReportQuery{};
    // A window in 2000 holds none of the reports received during the test; stretching its end to
    // 2999 takes all three.
    q.receivedFrom = "2000-01-01";
    q.receivedTo = "2000-12-31";
    EXPECT_TRUE(ids(q).empty());
    q.receivedTo = "2999-12-31";
    EXPECT_EQ(ids(q).size(), 3u);
    q = ReportQuery{};
    q.limit = 2;
    q.offset = 1;
    // limit 2 and offset 1 over ids 3, 2, 1 give 2 and 1, while total still counts all three
    // matches.
    ReportPage page = store->ListReports(q);
    EXPECT_EQ(page.total, 3);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].id, 2);
    ASSERT_EQ(store->ListQuarantine().size(), 1u);
    EXPECT_EQ(store->ListQuarantine()[0].archivePath, "quarantine/4.zip");
}

TEST(Store, ReadersOnlyRead)
{
    TempDir root;
    // A folder without its database is a store a writer has yet to create: a reader may
    // wait for it. No folder at all is a wrong path, not a store to wait for.
    EXPECT_THROW(OpenStore(root.Path(), StoreMode::ReadOnly), StoreNotReady) << "no database yet";
    // The StoreNotReady handler comes first, so that exception counts as a failure even where the
    // StoreError handler would also match it.
    try {
        OpenStore(root.Path() + "/no-such-store", StoreMode::ReadOnly);
        ADD_FAILURE() << "a missing folder opened";
    } catch (const StoreNotReady&) {
        ADD_FAILURE() << "a missing folder taken for a store being set up";
    } catch (const StoreError&) {
    }
    // The writer is a temporary, closed at the end of this statement.
    OpenStore(root.Path(), StoreMode::ReadWrite)->AddReport(MakeReport("1", "ACME", "SN-1"));
    std::unique_ptr<Store> reader = OpenStore(root.Path(), StoreMode::ReadOnly);
    EXPECT_EQ(reader->ListReports(ReportQuery{}).total, 1);
    // A read-only store refuses writes with StoreError.
    EXPECT_THROW(reader->AddReport(MakeReport("2", "B", "SN-2")), StoreError);
}

// While a writer is open a second one is refused but readers are not; once the writer is closed a
// new one opens.
TEST(Store, OneWriterAtATime)
{
    TempDir root;
    std::unique_ptr<Store> writer = OpenStore(root.Path(), StoreMode::ReadWrite);
    EXPECT_THROW(OpenStore(root.Path(), StoreMode::ReadWrite), StoreError) << "a second writer";
    EXPECT_NO_THROW(OpenStore(root.Path(), StoreMode::ReadOnly)) << "readers go on";
    writer.reset();
    EXPECT_NO_THROW(OpenStore(root.Path(), StoreMode::ReadWrite));
}

TEST(Store, SchemaVersionIsChecked)
{
    TempDir root;
    // The temporary store is closed at once, leaving the written schema to be read directly with
    // SQLite.
    OpenStore(root.Path(), StoreMode::ReadWrite);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root.Path() + "/" + kDatabaseFile).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // user_version is the integer SQLite keeps in the database header, and the store sets it to 1
    // or more.
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_GE(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    // Both modes must refuse a higher version with a plain StoreError.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(OpenStore(root.Path(), StoreMode::ReadWrite), StoreError) << "a newer program's store";
    // A reader must not get StoreNotReady here, and the handler order keeps that case apart from
    // StoreError.
    try {
        OpenStore(root.Path(), StoreMode::ReadOnly);
        ADD_FAILURE() << "a newer program's store opened";
    } catch (const StoreNotReady&) {
        ADD_FAILURE() << "no writer of this program will ever make a newer store ready";
    } catch (const StoreError&) {
    }

    // An older (here: never migrated) schema waits for a writer to migrate it.
    ASSERT_EQ(sqlite3_open((root.Path() + "/" + kDatabaseFile).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(OpenStore(root.Path(), StoreMode::ReadOnly), StoreNotReady);
}

}  // namespace
}  // namespace inbox
