/*
 * Runs the FTP upload through UploadZip against a local FtpServer started in one failure mode per
 * UploadCase, then checks the outcome, the returned text, the stored bytes and the log. Each case
 * writes a generated archive and an ini into its own scratch folder, starts the server on its own
 * loopback address and uploads while a question handler counts any message boxes. Success must
 * leave the exact archive in `storedIn`. Failure must leave the error text, and any cause line
 * before it, in TrovelLog.txt.
 */
#include "Definitions.h"
#include "EngineTestSupport.h"
#include "FtpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine_test;
using namespace testing_support;

namespace {

// Name the server must hold the upload under; it pairs with the "M1" and "2020_06_15_12_00" passed
// to UploadZip.
const char kRemoteName[] = "M1_2020_06_15_12_00.zip";
// Stands in for the result on success, so cases that expect success give this as `result`.
const char kProgressText[] = "Send files to FTP server.";

// Aggregate-initialised by position: cases that set `partialRemoved` or `cause` must also spell
// out every earlier defaulted field.
struct UploadCase {
    const char* what;
    const char* address;
    FtpServer::Mode mode;
    std::vector<std::string> folders;
    std::string ftpPath, ftpServer;
    int expected;
    std::string result;    // the driver's text on success, else the error text
    std::string storedIn;  // remote folder that must then hold the archive (success only)
    bool archiveMissing = false;
    int archiveBytes = 2 * 1024 * 1024;
    unsigned stallMs = 5000;      // no progress for this long fails the upload
    bool partialRemoved = false;  // a failed store leaves nothing in `storedIn`
    std::string cause = "";       // the line logged before the error text ("": none)
};

class UploadTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadTest, OutcomeAndText)
{
    const UploadCase& c = GetParam();
    // The folder name carries the address, so no two cases share local files.
    ScratchDir local(std::string("upload-") + c.address);
    std::string archive;
    // Builds `archiveBytes` of varied bytes, so a truncated or shifted copy on the server cannot
    // compare equal.
    for (int i = 0; i < c.archiveBytes; ++i)
        archive += static_cast<char>((i * 2654435761u) >> 13);
    const std::string zipPath = local / kRemoteName;
    // With `archiveMissing` the zip is never written, which drives the local-archive failure.
    if (!c.archiveMissing)
        WriteFileBytes(zipPath, archive);
    const std::string config = local / "Current_Trovel.ini";
    // Both keys are written even when empty; a case picks the path form (server as first segment
    // of FTP Path) or the server form (FTP Server).
    WriteIni(config, "CONFIGURATION", "FTP Path", c.ftpPath);
    WriteIni(config, "CONFIGURATION", "FTP Server", c.ftpServer);

    FtpServer server(c.address, c.mode, c.folders);
    ASSERT_TRUE(server.Start()) << c.what;

    int boxes = 0;
    // Counts the box and answers IDOK, so an unexpected box cannot block the run.
    SetQuestionHandler([&](const std::string&, UINT, int) { return ++boxes, IDOK; });
    // Cleared first so the log checks below see only this upload's lines.
    DeleteFileA("TrovelLog.txt");
    const DWORD started = GetTickCount();
    // `stallMs` is the no-progress bound; the stall case sets 2000 so it fails quickly.
    const UploadOutcome sent = UploadZip(config, zipPath, "M1", "2020_06_15_12_00", c.stallMs);
    const std::string result = sent.ok ? kProgressText : sent.error;
    EXPECT_EQ(sent.ok ? 1 : 0, c.expected) << c.what;
    // Catches a hang: a stalled transfer must end well within 20 seconds.
    EXPECT_LT(GetTickCount() - started, 20000u) << c.what;
    SetQuestionHandler(nullptr);
    // Checked while the server still runs, right after the failed store.
    if (c.partialRemoved) {
        EXPECT_FALSE(PathExists(server.Root() + "\\" + c.storedIn + "\\" + kRemoteName))
            << c.what << ": the partial file stays on the server";
    }
    server.Stop();

    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(boxes, 0) << c.what << ": errors are logged, never shown";
    if (c.expected == 1) {
        // Compares the whole file against `archive`, so any lost or extra byte fails.
        EXPECT_EQ(ReadFileBytes(server.Root() + "\\" + c.storedIn + "\\" + kRemoteName), archive) << c.what;
    } else {
        std::string logged = result;
        // Error texts end in a line feed. With it turned into a blank, the search below needs a
        // log line ending in " \n": "...timed out.\n" is found as "|  ***  ...timed out. \n".
        logged.back() = ' ';  // the log keeps a line feed as a blank
        const std::string log = ReadFileBytes("TrovelLog.txt");
        EXPECT_NE(log.find("|  ***  " + logged + "\n"), std::string::npos) << c.what;
        if (!c.cause.empty()) {
            // The cause is logged with its own prefix and must equal the outcome's `cause`.
            const size_t cause = log.find("|  ***  FTP upload failed: " + c.cause + "\n");
            EXPECT_NE(cause, std::string::npos) << c.what << "\n" << log;
            // Compares with the first place the error text appears anywhere in the log.
            EXPECT_LT(cause, log.find(logged)) << c.what << ": the cause comes first";
            EXPECT_EQ(sent.cause, c.cause) << c.what;
        }
    }
}

using Mode = FtpServer::Mode;
// Every case uses a distinct 127.0.0.x address, so servers and scratch folders never collide.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UploadTest,
    ::testing::Values(
        UploadCase{"path form, folder by folder", "127.0.0.10", Mode::Normal, {"incoming/reports"},
                   "127.0.0.10\\incoming\\reports", "", 1, kProgressText, "incoming\\reports"},
        UploadCase{"a path of only a server changes no folder", "127.0.0.11", Mode::Normal, {},
                   "127.0.0.11", "", 0, " FTP Server path '\\127.0.0.11' cannot be found\n", ""},
        UploadCase{"server form below Output", "127.0.0.12", Mode::Normal, {"Output/reports", "reports"}, "",
                   "127.0.0.12\\reports", 1, kProgressText, "Output\\reports"},
        UploadCase{"server form without an Output folder", "127.0.0.13", Mode::Normal, {"reports"}, "",
                   "127.0.0.13\\reports", 1, kProgressText, "reports"},
        UploadCase{"remote folder missing", "127.0.0.14", Mode::FolderMissing, {"incoming/reports"},
                   "127.0.0.14\\incoming\\reports", "", 0,
                   " FTP Server path '\\127.0.0.14\\incoming\\reports' cannot be found\n", ""},
        UploadCase{"server down", "127.0.0.15", Mode::ServerDown, {}, "127.0.0.15\\incoming", "", 0,
                   "FTP ERROR !!!  The attempt to connect to the server failed.\n", ""},
        UploadCase{"login refused", "127.0.0.16", Mode::LoginRefused, {}, "127.0.0.16\\incoming", "", 0,
                   "FTP ERROR !!!  Internet error 12015. 530 Anonymous access not allowed.\n", ""},
        UploadCase{"connection dropped during the transfer", "127.0.0.17", Mode::DropMidTransfer, {"incoming"},
                   "127.0.0.17\\incoming", "", 0, " FTP Server path '\\127.0.0.17\\incoming' Fails to Upload File \n",
                   "incoming", false, 2 * 1024 * 1024, 5000, true},
        // small enough to be handed over whole before the server breaks the connection
        UploadCase{"connection dropped after the last block was sent", "127.0.0.19", Mode::DropMidTransfer,
                   {"incoming"}, "127.0.0.19\\incoming", "", 0,
                   " FTP Server path '\\127.0.0.19\\incoming' Fails to Upload File \n", "incoming", false, 200 * 1024,
                   5000, true},
        UploadCase{"no progress: the server stops reading", "127.0.0.70", Mode::StallMidTransfer, {"incoming"},
                   "127.0.0.70\\incoming", "", 0, "FTP ERROR !!!  The request has timed out.\n", "", false,
                   8 * 1024 * 1024, 2000},
        // the whole transfer takes longer than the no-progress bound, yet keeps moving
        UploadCase{"slow but live link", "127.0.0.71", Mode::SlowLink, {"incoming"}, "127.0.0.71\\incoming", "", 1,
                   kProgressText, "incoming", false, 400 * 1024, 3000},
        UploadCase{"confirmed, but the server holds fewer bytes", "127.0.0.72", Mode::TruncateStored, {"incoming"},
                   "127.0.0.72\\incoming", "", 0, " FTP Server path '\\127.0.0.72\\incoming' Fails to Upload File \n",
                   "incoming", false, 2 * 1024 * 1024, 5000, true,
                   "1048576 of 2097152 bytes stored (the server answered \"213 1048576\")"},
        UploadCase{"the server's quota is full", "127.0.0.73", Mode::QuotaExceeded, {"incoming"},
                   "127.0.0.73\\incoming", "", 0, " FTP Server path '\\127.0.0.73\\incoming' Fails to Upload File \n",
                   "incoming", false, 300 * 1024, 5000, true, "the server answered \"552 Quota exceeded.\""},
        UploadCase{"local archive missing", "127.0.0.18", Mode::Normal, {"incoming"}, "127.0.0.18\\incoming", "", 0,
                   " FTP Server path '\\127.0.0.18\\incoming' Fails to Upload File \n", "", true}));

}  // namespace
