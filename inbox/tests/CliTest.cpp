// The command line: its exit codes, and archive texts shown as text.
#include "Cli.h"
#include "Ingest.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace inbox {
namespace {

using test::Quote;

using test::TempDir;

// Runs the built program once per row against one store, so the rows depend on their order. list
// finds no store before the first ingest makes it. That ingest quarantines dotdot.zip as #1,
// stores good.zip as #2 and exits with ExitQuarantined. The second ingest finds the folder empty.
TEST(Cli, ExitCodes)
{
    TempDir root;
    // The trailing blank lets each row's arguments be appended directly.
    const std::string inbox = std::string(INBOX_BINARY) + " --store " + Quote(root / "store") + " ";
    ASSERT_EQ(::mkdir((root / "up").c_str(), 0755), 0);
    test::CopyFile(test::Archives() + "/good.zip", root / "up/good.zip");
    test::CopyFile(test::Archives() + "/dotdot.zip", root / "up/dotdot.zip");
    struct Case {
        std::string args;
        int code;
        const char* output;
    } cases[] = {
        {"--help", ExitOk, "Exit codes:"},
        {"list", ExitStore, "no store"},
        {"frobnicate", ExitUsage, "unknown command"},
        {"--bogus list", ExitUsage, "unknown option --bogus"},
        {"show", ExitUsage, "wrong number of arguments"},
        {"ingest " + Quote(root / "missing"), ExitNotFound, "no folder"},
        {"ingest " + Quote(root / "up"), ExitQuarantined, "dotdot.zip: quarantined as #1"},
        {"ingest " + Quote(root / "up"), ExitOk, ""},  // nothing left to take
        {"show 2", ExitOk, "Customer Name: ACME Print Shop"},
        {"show 1", ExitOk, "QUARANTINED: a \"..\" folder"},
        {"show 99", ExitNotFound, "no report #99"},
        {"show x", ExitUsage, "a number"},
        {"list --quarantined", ExitOk, "1 of 1 shown"},
        {"list --customer acme --no-answers", ExitOk, "#2 "},
        {"list --limit many", ExitUsage, "take a number"},
    };
    for (const Case& c : cases) {
        test::RunResult r = test::RunCommand(inbox + c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.output;
        // An empty expected output is found in any output, so that row checks only the exit code.
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
    }
}

// A report whose archive name and values carry escape and bell bytes is added directly. Neither
// list nor show may pass those bytes to the terminal, and an escape must show as the four
// characters \x1b.
TEST(Cli, ArchiveTextsReachTheTerminalAsText)
{
    TempDir root;
    {
        std::unique_ptr<Store> store = OpenStore(root.Path(), StoreMode::ReadWrite);
        NewReport r;
        r.archive = {"\x1b]0;owned\x07.zip", "archives/x.zip", "x", 1, false, ""};
        r.values = {{"CustomerName", "\x1b[2J\x1b[31mRed"}, {"GeneralQ1Text", "a\xA5\x1b[1mb"}};
        r.contentSha256 = ReportContentHash(r.values);
        store->AddReport(r);
    }
    for (const char* command : {"list", "show 1"}) {
        test::RunResult r = test::RunCommand(std::string(INBOX_BINARY) + " --store " + Quote(root.Path()) + " " + command);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << command;
        EXPECT_EQ(r.output.find('\x07'), std::string::npos) << command;
        EXPECT_NE(r.output.find("\\x1b[31mRed"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace inbox
