// Received archives, well-formed and hostile: what is stored, what goes to quarantine
// and why, and that nothing is ever written outside the store.
#include "Archive.h"
#include "Files.h"
#include "Ingest.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace inbox {
namespace {

using test::Archives;
using test::TempDir;

// Each row holds a name as it appears in the zip, the path CheckEntryName must return (or nullptr
// when it must refuse), and a fragment the refusal reason must contain. Accepted names have
// backslashes turned into slashes, a trailing slash dropped and code-page bytes converted to
// UTF-8. Refused ones cover "..", ".", absolute and UNC paths, drive letters with or without a
// slash, device names even with an extension, empty components, control characters, the empty name
// and names over 255 bytes.
TEST(EntryName, OnlyNamesThatStayBelowTheirFolder)
{
    struct Case {
        std::string name;
        const char* path;  // nullptr: refused
        // Matched with find anywhere in the reason, and only for refused rows, so the accepted
        // rows leave it empty.
        const char* reason;
    } cases[] = {
        {"Workstation/Corvidadata.ini", "Workstation/Corvidadata.ini", ""},
        {"Logs\\Drive\\a.txt", "Logs/Drive/a.txt", ""},
        {"Logs/", "Logs", ""},
        {"Logs/caf\xE9.log", "Logs/caf\xC3\xA9.log", ""},  // the workstation's code page
        {"../evil", nullptr, "\"..\""},
        {"a/../../evil", nullptr, "\"..\""},
        {"..\\evil", nullptr, "\"..\""},
        {"./a", nullptr, "\".\""},
        {"/etc/passwd", nullptr, "absolute"},
        {"\\\\server\\share\\x", nullptr, "absolute"},
        {"C:/Windows/x", nullptr, "drive letter"},
        {"C:x", nullptr, "drive letter"},
        {"a/CON", nullptr, "device name"},
        {"nul.txt", nullptr, "device name"},
        {"LPT1.log", nullptr, "device name"},
        {"a//b", nullptr, "empty folder name"},
        {"a\nb", nullptr, "control character"},
        {"", nullptr, "without a name"},
        {std::string(300, 'a'), nullptr, "longer than 255"},
    };
    for (const Case& c : cases) {
        std::string path, reason;
        // CheckEntryName also reports through this flag whether the entry is a folder; this test
        // checks only the path and the reason.
        bool folder = false;
        bool ok = CheckEntryName(c.name, path, folder, reason);
        // Printing the reason shows why a name was wrongly refused.
        EXPECT_EQ(ok, c.path != nullptr) << c.name << ": " << reason;
        if (c.path)
            EXPECT_EQ(path, c.path);
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// One archive per row, each into a store of its own, as the service takes them.
TEST(HostileArchives, EachGetsItsReasonAndNothingLeavesTheStore)
{
    // reason is a fragment looked up with find in the result's reason; an empty fragment is found
    // at position 0 in any reason, so the two stored rows check only their outcome.
    struct Case {
        const char* file;
        IngestOutcome outcome;
        const char* reason;
    } cases[] = {
        {"good.zip", IngestOutcome::Stored, ""},
        {"cp1252_name.zip", IngestOutcome::Stored, ""},
        {"dotdot.zip", IngestOutcome::Quarantined, "\"..\" folder"},
        {"backslash_dotdot.zip", IngestOutcome::Quarantined, "\"..\" folder"},
        {"absolute.zip", IngestOutcome::Quarantined, "absolute path"},
        {"drive_letter.zip", IngestOutcome::Quarantined, "drive letter"},
        {"device_name.zip", IngestOutcome::Quarantined, "device name"},
        {"same_name_twice.zip", IngestOutcome::Quarantined, "same name"},
        {"bomb.zip", IngestOutcome::Quarantined, "zip bomb"},
        {"zip_in_zip.zip", IngestOutcome::Quarantined, "archive inside the archive"},
        {"truncated.zip", IngestOutcome::Quarantined, "truncated"},
        {"not_a_zip.zip", IngestOutcome::Quarantined, "not a zip archive"},
        {"wrong_password.zip", IngestOutcome::Quarantined, "wrong password"},
        {"no_marker.zip", IngestOutcome::Quarantined, "no password marker"},
        {"garbage_report.zip", IngestOutcome::Quarantined, "not text"},
        {"no_sections.zip", IngestOutcome::Quarantined, "none of the report's sections"},
        {"no_report.zip", IngestOutcome::Quarantined, "no installation report"},
        {"two_reports.zip", IngestOutcome::Quarantined, "two installation reports"},
    };
    for (const Case& c : cases) {
        // All rows share one test body, so the fixture's name tags every failure.
        SCOPED_TRACE(c.file);
        TempDir root;
        // The archive gets a folder of its own, so the checks below can see that it was taken away
        // and that nothing was unpacked beside it.
        ASSERT_EQ(::mkdir((root / "upload").c_str(), 0755), 0);
        test::CopyFile(Archives() + "/" + c.file, root / "upload/" + c.file);
        // root/store does not exist yet; the read-write open makes it, and the listing of root at
        // the end expects exactly this folder and the upload folder.
        std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
        IngestResult result = IngestFile(*store, root / "upload/" + c.file, IngestOptions{});
        EXPECT_EQ(result.outcome, c.outcome) << result.reason;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        // Received bytes are never lost: the original is in the store, byte for byte.
        std::optional<ReportDetail> detail = store->GetReport(result.id);
        ASSERT_TRUE(detail);
        std::string original, kept;
        ASSERT_TRUE(ReadWholeFile(Archives() + "/" + c.file, original, 1 << 30));
        ASSERT_TRUE(ReadWholeFile(root / "store/" + detail->archivePath, kept, 1 << 30));
        EXPECT_EQ(original, kept);
        EXPECT_EQ(detail->summary.quarantined, c.outcome == IngestOutcome::Quarantined);
        // rfind with position 0 only looks for the prefix at the start, so this checks that the
        // kept copy sits under archives/ when stored and under quarantine/ when quarantined.
        EXPECT_EQ(detail->archivePath.rfind(c.outcome == IngestOutcome::Stored ? "archives/" : "quarantine/", 0), 0u);
        // Both outcomes remove the upload; only a Failed outcome, as in the full-disk test below,
        // leaves it in place.
        EXPECT_FALSE(IsRegularFile(root / "upload/" + c.file)) << "taken from the upload folder";
        // Nothing escaped: the store's own folders hold everything, no work is left over.
        EXPECT_FALSE(test::TreeHasFileNamed(root.Path() + "/upload", "evil"));
        EXPECT_FALSE(IsRegularFile(root / "evil.txt"));
        EXPECT_FALSE(IsRegularFile("/tmp/inbox-test-evil.txt"));
        // Working copies in store/tmp are removed after every outcome, stored or quarantined.
        EXPECT_TRUE(ListFolder(root / "store/tmp").empty());
        // root may hold only the store and the upload folder; any other name was written outside
        // the store.
        for (const std::string& name : ListFolder(root.Path()))
            EXPECT_TRUE(name == "store" || name == "upload") << name;
    }
}

// ExtractArchive applies only the ArchiveLimits it is given. The same good.zip that the other
// tests store is refused here once the entry count is capped at 2. It is refused again once the
// total unpacked size is capped at 100 bytes.
TEST(HostileArchives, LimitsAreTheCallersToSet)
{
    TempDir root;
    test::CopyFile(Archives() + "/good.zip", root / "good.zip");
    ASSERT_EQ(::mkdir((root / "out").c_str(), 0755), 0);
    ArchiveLimits limits;
    limits.maxEntries = 2;
    ArchiveContents contents = ExtractArchive(root / "good.zip", root / "out", limits);
    EXPECT_FALSE(contents.ok);
    EXPECT_NE(contents.reason.find("more than 2 entries"), std::string::npos) << contents.reason;
    // Back to the defaults, so the second refusal can only come from the size cap and not from the
    // entry count left over from the first.
    limits = ArchiveLimits{};
    limits.maxTotalSize = 100;
    // The second run unpacks into the same out folder; only its reason is checked.
    contents = ExtractArchive(root / "good.zip", root / "out", limits);
    EXPECT_NE(contents.reason.find("unpack to more than 100 bytes"), std::string::npos) << contents.reason;
}

// Ingests good.zip under a workstation-style file name and checks what the store keeps from its
// report, its description and its collected files.
TEST(HostileArchives, AWorkstationArchiveIsReadWhole)
{
    TempDir root;
    test::CopyFile(Archives() + "/good.zip", root / "ACME_2026_12_13_04_00.zip");
    std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
    IngestResult result = IngestFile(*store, root / "ACME_2026_12_13_04_00.zip", IngestOptions{});
    ASSERT_EQ(result.outcome, IngestOutcome::Stored) << result.reason;
    ReportDetail d = *store->GetReport(result.id);
    EXPECT_EQ(d.summary.customerName, "ACME Print Shop");
    EXPECT_EQ(d.summary.serialNumber, "SN-1001");
    // noAnswers counts the answers given as No; the only one is at index 1, checked below.
    EXPECT_EQ(d.summary.noAnswers, 1);
    EXPECT_EQ(d.summary.missingMandatory, 0);
    // One answer per question of all groups: ReportModelTest counts 27 questions.
    ASSERT_EQ(d.answers.size(), 27u);
    EXPECT_EQ(d.answers[1].answer, Answer::No);
    // The comment keeps its CRLF because the one-byte line-break marker in the file is decoded on
    // storing.
    EXPECT_EQ(d.answers[1].comment, "first line\r\nsecond line");
    // Index 6 is the seventh question of the first group, General, and General 7 has no yes/no
    // field.
    EXPECT_FALSE(d.answers[6].hasYesNo);
    EXPECT_EQ(d.description.subject, "Installation Report");
    EXPECT_EQ(d.description.computerName, "ACME");
    // The marker carries the password: it is not listed as a collected file.
    ASSERT_EQ(d.files.size(), 2u);
    // Each collected file lies under the store folder at storedPath, with exactly the size
    // recorded for it.
    for (const CollectedFile& f : d.files) {
        EXPECT_EQ(f.entryName.find("PASSWORD"), std::string::npos);
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(root / "store/" + f.storedPath, bytes, 1 << 20)) << f.storedPath;
        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), f.size);
    }
}

}  // namespace
}  // namespace inbox

namespace inbox {
namespace {

// An archive that the Windows build made under Wine (TrovelLib.dll driven by trovel.exe;
// fixtures/make-workstation-archive.sh remakes it): zip writer, marker, package folder and
// description exactly as a workstation sends them.
TEST(WorkstationArchive, ReadAsSent)
{
    TempDir root;
    const std::string name = "Druckerei_Mueller_2026_12_13_04_22.zip";
    // FIXTURE_DIR is a macro defined outside this file; the fixture is copied because ingest
    // removes the file it takes.
    test::CopyFile(std::string(FIXTURE_DIR) + "/workstation-archive.zip", root / name);
    std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
    IngestResult result = IngestFile(*store, root / name, IngestOptions{});
    ASSERT_EQ(result.outcome, IngestOutcome::Stored) << result.reason;
    ReportDetail d = *store->GetReport(result.id);
    EXPECT_EQ(d.summary.customerName, "Druckerei M\xC3\xBCller") << "the code page read as UTF-8";
    EXPECT_EQ(d.summary.serialNumber, "AL8-0042");
    EXPECT_EQ(d.summary.missingMandatory, 0);
    // As with good.zip above, answer 1 is No with a two-line comment.
    EXPECT_EQ(d.answers[1].answer, Answer::No);
    EXPECT_EQ(d.answers[1].comment, "first line\r\nsecond line");
    // These fields come from the archive's description text, parsed as in ReportTextTest's
    // Description cases.
    EXPECT_EQ(d.description.version, "Trovel Version 3.00.07");
    EXPECT_EQ(d.description.computerName, "Druckerei_Mueller");
    EXPECT_EQ(d.description.product, "Aldera_800");
    EXPECT_EQ(d.description.subject, "Installation Report");
    EXPECT_EQ(d.description.problem, "see xml report.");
    ASSERT_EQ(d.files.size(), 2u);
    // The report file is among the collected files, listed under its package folder's name.
    EXPECT_EQ(d.files[1].entryName, "Installation-Report/Corvidadata.ini");
}

}  // namespace
}  // namespace inbox

#include <sched.h>
#include <sys/mount.h>

namespace inbox {
namespace {

// A full disk is no fault of the archive: it stays in the upload folder, nothing goes to
// quarantine, and it is taken once there is room.
TEST(FullDisk, LeavesTheArchiveWhereItIs)
{
    TempDir root;
    // The tmpfs is mounted on this folder, so the folder must exist first.
    ASSERT_EQ(::mkdir((root / "store").c_str(), 0755), 0);
    // A private mount namespace, so the small disk goes away with this process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", (root / "store").c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs: " << std::strerror(errno);
    // os.urandom(2 << 20) gives 2,097,152 random bytes, and hex doubles them to 4,194,304
    // characters, more than the 3 MiB tmpfs can hold once unpacked into the store.
    test::RunResult made = test::RunCommand(
        "/usr/bin/python3 -c \"import os, sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); "
        "z.writestr('Workstation/Corvidadata.ini', '[GroupCustomer]\\r\\nCustomerName=A\\r\\n'); "
        "z.writestr('Workstation/big.log', os.urandom(2 << 20).hex()); z.close()\" " + test::Quote(root / "big.zip"));
    // Without python3 the archive is not made and the test stops here.
    ASSERT_EQ(made.exitCode, 0) << made.output;
    {
        // The first store lives in this block so that it is closed before the unmount; files still
        // open on the tmpfs would make umount fail.
        std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
        IngestResult result = IngestFile(*store, root / "big.zip", IngestOptions{});
        // Running out of room is Failed, not Quarantined, and the reason carries the system's
        // error text.
        EXPECT_EQ(result.outcome, IngestOutcome::Failed) << result.reason;
        EXPECT_NE(result.reason.find("No space left"), std::string::npos) << result.reason;
        EXPECT_TRUE(IsRegularFile(root / "big.zip"));
        ReportQuery q;
        q.quarantinedOnly = true;
        EXPECT_EQ(store->ListReports(q).total, 0);
        // Nothing is left in store/tmp even when writing failed part way.
        EXPECT_TRUE(ListFolder(root / "store/tmp").empty());
    }
    // After the unmount, root/store is again the empty folder on the test's disk, and everything
    // written to the tmpfs is gone with it.
    ASSERT_EQ(::umount((root / "store").c_str()), 0);
    std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
    // A fresh store there takes the same file, which the failed attempt left in place.
    EXPECT_EQ(IngestFile(*store, root / "big.zip", IngestOptions{}).outcome, IngestOutcome::Stored);
}

}  // namespace
}  // namespace inbox
