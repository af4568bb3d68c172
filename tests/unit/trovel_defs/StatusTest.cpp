// Status file slots, status lookup, the log, questions, progress records and the stamp.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <regex>

#include "Collector.h"
#include "FileTree.h"
#include "DefsTestSupport.h"
#include "Progress.h"

namespace {

// "<process id>:<creation time>" of this test process, as a slot's owner is written.
std::string OwnerOfThisProcess()
{
    // Only the creation time is used; the exit, kernel and user times are ignored.
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // The two 32-bit halves of a FILETIME form one 64-bit count of 100-nanosecond intervals,
    // written in decimal.
    const unsigned long long time = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // The size goes in as the buffer size (one extra character for the terminator) and comes back
    // as the name length.
    DWORD size = sizeof computer;
    GetComputerNameA(computer, &size);
    // The owner has three colon-separated parts: process id, creation time and computer name. The
    // time tells a reused id apart from the original process.
    return std::to_string(GetCurrentProcessId()) + ":" + std::to_string(time) + ":" + computer;
}

class StatusTest : public DefsTest {
protected:
    void SetUp() override
    {
        DefsTest::SetUp();
        // The status file and the log are created in the test folder.
        defs.SetDefinitionsDir(Path(""));
        PublishStatusFile(defs.m_strStatusFile);  // as a run of this process does
    }
    // A status file whose slots 0, 1, ... hold the given ids.
    void FillSlots(const std::vector<std::string>& ids)
    {
        // Empties the file first, so no slot from an earlier case survives. Slots filled here get
        // no OWNER key.
        Write("TrovelStatus.ini", "");
        for (size_t n = 0; n < ids.size(); ++n) {
            SetIni("TrovelStatus.ini", "StatusTrovel", std::to_string(n) + ")ID", ids[n]);
            SetIni("TrovelStatus.ini", "StatusTrovel", std::to_string(n) + ")STATUS", "COMPLETE");
            SetIni("TrovelStatus.ini", "StatusTrovel", std::to_string(n) + ")DESCRIPTION", "run " + ids[n]);
        }
    }
    // Reads "<n>)<key>"; for example, Slot(3, "ID") reads "3)ID".
    std::string Slot(int n, const char* key) { return Ini("TrovelStatus.ini", "StatusTrovel", std::to_string(n) + ")" + key); }
};

TEST_F(StatusTest, FirstEntryCreatesTheFileWithTheWorkingSlot)
{
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    // With no file yet, the entry creates it and takes slot 0.
    ASSERT_EQ(run.CreateStatusEntry(), 1);
    EXPECT_EQ(run.m_nStatusSlot, 0);
    // The slot names its owner (process id and start time) after the specified keys.
    EXPECT_EQ(Read("TrovelStatus.ini"), "[StatusTrovel]\r\n0)ID=093015\r\n0)STATUS=WORKING\r\n0)DESCRIPTION=\r\n"
                                        "0)OWNER=" + OwnerOfThisProcess() + "\r\n");
}

TEST_F(StatusTest, EntrySlotChoice)
{
    // All eleven slots are filled, and the smallest id, 090000, is in slot 1.
    const std::vector<std::string> eleven = {"150000", "090000", "120000", "130000", "140000", "160000",
                                             "170000", "180000", "190000", "200000", "210000"};
    std::vector<std::string> equalMinimum = eleven;
    equalMinimum[3] = "080000";
    equalMinimum[7] = "080000";
    std::vector<std::string> twelve = eleven;
    twelve.push_back("070000");  // slot 11, written by a run that failed before its entry
    struct Case {
        const char* what;
        std::vector<std::string> ids;
        int slot;
    } cases[] = {
        {"empty file", {}, 0},
        {"first free slot", {"150000", "090000"}, 2},
        {"eleven taken: smallest id", eleven, 1},
        {"equal smallest ids: the later", equalMinimum, 7},
        {"slots beyond eleven are scanned", twelve, 11},
    };
    // Free slots are taken first, by index. When eleven are taken, the slot with the smallest id
    // is reused, and for equal smallest ids the later one (080000 at 3 and 7 gives 7). The scan
    // goes past index 10, so the 070000 in slot 11 is chosen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillSlots(c.ids);
        CTrovelCollector run(defs);
        run.m_strRunId = "101010";
        ASSERT_EQ(run.CreateStatusEntry(), 1);
        EXPECT_EQ(run.m_nStatusSlot, c.slot);
        EXPECT_EQ(Slot(c.slot, "ID"), "101010");
        EXPECT_EQ(Slot(c.slot, "STATUS"), "WORKING");
        EXPECT_EQ(Slot(c.slot, "DESCRIPTION"), "");
        // The chosen slot is the only one changed.
        for (size_t n = 0; n < c.ids.size(); ++n)
            if (static_cast<int>(n) != c.slot) {
                EXPECT_EQ(Slot(static_cast<int>(n), "ID"), c.ids[n]) << "slot " << n;
            }
    }
}

TEST_F(StatusTest, EntryFailsWhenTheStatusFileCannotBeCreated)
{
    // The folder in this path does not exist, so the file cannot be created. The entry must fail
    // without creating the folder.
    defs.m_strStatusFile = Path("NoSuchFolder\\TrovelStatus.ini");
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    // Removes any earlier log, so the search below sees only this call's line.
    DeleteFileA("TrovelLog.txt");
    EXPECT_EQ(run.CreateStatusEntry(), 0);
    EXPECT_FALSE(Exists("NoSuchFolder"));
    // Said in the log: hosts will find no entry for this run.
    EXPECT_NE(Read("TrovelLog.txt").find("|  ***  Could not create the entry of run '093015' in the status file '" +
                                         defs.m_strStatusFile + "'.\n"),
              std::string::npos);
    // An empty status file path fails the same way.
    defs.m_strStatusFile.clear();
    EXPECT_EQ(run.CreateStatusEntry(), 0);
}

TEST_F(StatusTest, WriteStatusFindsTheRunsSlotAndMapsTheCode)
{
    FillSlots({"080000", "093015", "100000"});
    struct Case {
        int code;
        const char* status;
    } cases[] = {{-1, "WORKING"}, {1, "COMPLETE"}, {2, "FAIL"}, {10, "FAIL"}, {0, ""}, {11, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CTrovelCollector run(defs);
        run.m_strRunId = "093015";
        TrovelProgress record;
        // The FillProgress arguments are record, percent, title, text, code, flag and FTP result.
        FillProgress(record, 20, "step", "step", c.code, 1, 0);
        run.WriteStatus(record);
        // The slot is found by the run id (093015 in slot 1), not allocated anew.
        EXPECT_EQ(run.m_nStatusSlot, 1);
        EXPECT_EQ(Slot(1, "STATUS"), c.status);
        EXPECT_EQ(Slot(1, "DESCRIPTION"), "step");
    }
    // A run without a slot of its own takes the first free one.
    CTrovelCollector other(defs);
    other.m_strRunId = "110000";
    TrovelProgress failure;
    FillProgress(failure, 20, "No device", "No device", 7, 0, 0);
    other.WriteStatus(failure);
    // Slots 0 to 2 are taken, so index 3 is used, and code 7 gives FAIL.
    EXPECT_EQ(other.m_nStatusSlot, 3);
    EXPECT_EQ(Slot(3, "ID"), "110000");
    EXPECT_EQ(Slot(3, "STATUS"), "FAIL");
    EXPECT_EQ(Slot(0, "ID"), "080000");
    EXPECT_EQ(Slot(2, "ID"), "100000");
}

TEST_F(StatusTest, LookupMatchesIdsByNumberAndMapsTheStatus)
{
    // There is no slot 4, so slot 5 sits behind a gap.
    Write("TrovelStatus.ini", "[StatusTrovel]\r\n"
                              "0)ID=093015\r\n0)STATUS=WORKING\r\n0)DESCRIPTION=Running...\r\n"
                              "1)ID=001530\r\n1)STATUS=COMPLETE\r\n1)DESCRIPTION=File Collection completed\r\n"
                              "2)ID=150000\r\n2)STATUS=FAIL\r\n2)DESCRIPTION=No packages are available.\r\n"
                              "3)ID=160000\r\n3)STATUS=\r\n3)DESCRIPTION=\r\n"
                              "5)ID=170000\r\n5)STATUS=COMPLETE\r\n5)DESCRIPTION=behind a gap\r\n");
    struct Case {
        DWORD runId;
        int code;
        const char* text;
    } cases[] = {
        {93015, 0, "Running..."},
        {1530, 1, "File Collection completed"},
        {150000, 2, "No packages are available."},
        {160000, 0, ""},
        {170000, 3, ""},  // the first empty id ends the list
        {12345, 3, ""},
    };
    // Ids match by value, so "093015" matches 93015 and "001530" matches 1530. The return is 0 for
    // WORKING, 1 for COMPLETE and 2 for FAIL, and an empty status gives 0 with empty text. 3 means
    // not found and also empties the text, which "stale" shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runId);
        std::string text = "stale";
        EXPECT_EQ(CTrovelCollector::LookupStatus(c.runId, text), c.code);
        EXPECT_EQ(text, c.text);
    }
}

// The owner text of a process that has ended: a short-lived copy of this test program.
std::string OwnerOfAnEndedProcess()
{
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Runs this test program again with --gtest_list_tests, which prints the test names and exits
    // without running them, so the child ends quickly.
    std::string line = std::string("\"") + program + "\" --gtest_list_tests";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line, hence the writable buffer taken from the
    // string. On failure the result is an empty string, which the callers assert against.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return std::string();
    // Waits up to 30 seconds for the child to end.
    WaitForSingleObject(process.hProcess, 30000);
    FILETIME created, exited, kernel, user;
    // The creation time is read before the handles are closed; the id in PROCESS_INFORMATION stays
    // usable as a number afterwards.
    GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const unsigned long long time = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    // Only the id and the time are given, with no computer name, and such an owner is checked on
    // this computer.
    return std::to_string(process.dwProcessId) + ":" + std::to_string(time);
}

TEST_F(StatusTest, WorkingRunOfAnEndedProcessReadsAsFailed)
{
    const std::string ended = OwnerOfAnEndedProcess();
    ASSERT_FALSE(ended.empty());
    struct Case {
        const char* what;
        const char* status;
        std::string owner;
        int code;
        const char* text;
    } cases[] = {
        {"owner ended", "WORKING", ended, 2,
         "File Collection failed! The collection process ended before the run finished."},
        {"owner alive", "WORKING", OwnerOfThisProcess(), 0, "Running..."},
        {"id reused by another process", "WORKING",
         std::to_string(GetCurrentProcessId()) + ":12345", 2,
         "File Collection failed! The collection process ended before the run finished."},
        {"no owner recorded", "WORKING", "", 0, "Running..."},
        {"owner on another computer", "WORKING", ended + ":ANOTHER-HOST", 0, "Running..."},
        {"finished before its process ended", "COMPLETE", ended, 1, "Running..."},
    };
    // A WORKING slot whose owner has ended reads as FAIL (2), with a fixed text in place of the
    // description. The same id with another creation time counts as a different process that has
    // ended. A missing owner, or one on another computer, cannot be checked and reads as written.
    // A finished status is reported as written whatever the owner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillSlots({"093015"});
        SetIni("TrovelStatus.ini", "StatusTrovel", "0)STATUS", c.status);
        SetIni("TrovelStatus.ini", "StatusTrovel", "0)DESCRIPTION", "Running...");
        // Without an owner the key is left out, since FillSlots writes none.
        if (!c.owner.empty())
            SetIni("TrovelStatus.ini", "StatusTrovel", "0)OWNER", c.owner);
        std::string text;
        EXPECT_EQ(CTrovelCollector::LookupStatus(93015, text), c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(Slot(0, "STATUS"), c.status);  // a lookup only reads
    }
}

// Two runs started in the same second share an id: the process running one of them is
// told about its own, whichever slot it has; any other asker about the first.
TEST_F(StatusTest, SameSecondRunsEachProcessFollowsItsOwn)
{
    const std::string self = OwnerOfThisProcess();
    const std::string other = "4242:1:ANOTHER-HOST";  // alive as far as this computer can tell
    struct Fill {
        const char* status;
        const char* text;
        std::string owner;
    };
    struct Case {
        const char* what;
        Fill first, second;
        int code;
        const char* text;
    } cases[] = {
        {"ours second", {"WORKING", "theirs", other}, {"COMPLETE", "ours", self}, 1, "ours"},
        {"ours first", {"FAIL", "ours", self}, {"COMPLETE", "theirs", other}, 2, "ours"},
        {"neither ours", {"WORKING", "first", other}, {"COMPLETE", "second", other}, 0, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slot 0 holds another id, and slots 1 and 2 share 093015.
        FillSlots({"080000", "093015", "093015"});
        int n = 1;
        for (const Fill* slot : {&c.first, &c.second}) {
            // n starts at 1, so the two fills go to slots 1 and 2.
            const std::string prefix = std::to_string(n++) + ")";
            SetIni("TrovelStatus.ini", "StatusTrovel", prefix + "STATUS", slot->status);
            SetIni("TrovelStatus.ini", "StatusTrovel", prefix + "DESCRIPTION", slot->text);
            SetIni("TrovelStatus.ini", "StatusTrovel", prefix + "OWNER", slot->owner);
        }
        std::string text;
        // In "ours second", slot 1 is another computer's WORKING run, yet slot 2, owned by this
        // process, answers with 1 and "ours". When neither slot is ours, slot 1 answers with 0 and
        // "first".
        EXPECT_EQ(CTrovelCollector::LookupStatus(93015, text), c.code);
        EXPECT_EQ(text, c.text);
    }
}

// A run killed, crashed or cut off by a power loss leaves its collection folder; the next
// run removes it on the status file's word that its process has ended. A live run's
// folder, and anything outside the local directory, is never touched.
TEST_F(StatusTest, ARunNotesItsCollectionFolderInItsSlot)
{
    // Slot 0 belongs to another run and carries a FOLDER value, which must survive this run's
    // writes.
    FillSlots({"080000"});
    SetIni("TrovelStatus.ini", "StatusTrovel", "0)FOLDER", "stale");
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    // The new run takes slot 1, whose FOLDER starts empty.
    ASSERT_EQ(run.CreateStatusEntry(), 1);
    EXPECT_EQ(Slot(run.m_nStatusSlot, "FOLDER"), "");
    run.m_strCollectDir = Path("Collect\\WS_2030_05_14_09_30");
    // RecordCollectionFolder writes m_strCollectDir into this run's own slot only.
    run.RecordCollectionFolder();
    EXPECT_EQ(Slot(run.m_nStatusSlot, "FOLDER"), run.m_strCollectDir);
    EXPECT_EQ(Slot(0, "FOLDER"), "stale") << "another run's slot is not touched";
}

TEST_F(StatusTest, CollectionFoldersOfEndedRunsAreRemovedByTheNextRun)
{
    const std::string ended = OwnerOfAnEndedProcess();
    ASSERT_FALSE(ended.empty());
    // Only folders below this directory may be removed.
    const std::string local = Path("Collect\\");
    struct Case {
        const char* what;
        const char* id;  // "": the section of a run without a run id
        std::string owner;
        std::string folder;
        bool removed;
    } cases[] = {
        {"killed run", "093015", ended, local + "WS_2030_05_14_09_30", true},
        {"live run", "093120", OwnerOfThisProcess(), local + "WS_2030_05_14_09_31", false},
        {"killed run without a run id", "", ended, local + "Lib_2030_05_14_09_32", true},
        {"a folder outside the local directory", "093300", ended, Path("Elsewhere"), false},
        {"a way out of the local directory", "093400", ended, local + "..\\Escaped", false},
    };
    // The status file is built from scratch: numbered slots for runs with an id, and the
    // unnumbered StatusTrovelLib keys for the run without one.
    Write("TrovelStatus.ini", "");
    int slot = 0;
    for (const Case& c : cases) {
        // Each folder holds a subfolder with a file, so removal has to take a whole non-empty
        // tree.
        MakeDirs(c.folder + "\\Pkg");
        // Write takes paths relative to the test folder, so the folder prefix is cut off.
        Write(c.folder.substr(Path("").size()) + "\\Pkg\\copy.log", "gathered");
        const std::string section = *c.id ? "StatusTrovel" : "StatusTrovelLib";
        const std::string prefix = *c.id ? std::to_string(slot++) + ")" : "";
        if (*c.id)
            SetIni("TrovelStatus.ini", section, prefix + "ID", c.id);
        SetIni("TrovelStatus.ini", section, prefix + "STATUS", "WORKING");
        SetIni("TrovelStatus.ini", section, prefix + "OWNER", c.owner);
        SetIni("TrovelStatus.ini", section, prefix + "FOLDER", c.folder);
    }
    DeleteFileA("TrovelLog.txt");

    CTrovelCollector next(defs);
    // "..\Escaped" below this directory resolves to a path outside it, so that folder is kept.
    next.m_strLocalDir = local;
    // Only WORKING entries whose owner has ended and whose folder lies inside the local directory
    // are removed. Each removal is logged with its folder.
    next.RemoveDeadRunFolders();

    const std::string log = Read("TrovelLog.txt");
    for (const Case& c : cases) {
        EXPECT_EQ(FolderExists(c.folder), !c.removed) << c.what;
        const std::string line = "Removed the collection folder '" + c.folder + "' of run ";
        EXPECT_EQ(log.find(line) != std::string::npos, c.removed) << c.what << "\n" << log;
    }
}

TEST_F(StatusTest, LookupCutsLongDescriptionsAndNeedsAFile)
{
    FillSlots({"093015"});
    SetIni("TrovelStatus.ini", "StatusTrovel", "0)DESCRIPTION", std::string(300, 'x'));
    std::string text;
    // LookupStatusIn reads an explicit file, and the 300-character description comes back cut to
    // 254 characters.
    EXPECT_EQ(LookupStatusIn(Path("TrovelStatus.ini"), 93015, text), 1);
    EXPECT_EQ(text, std::string(254, 'x'));

    // A missing file and an empty path both give 3 with empty text.
    EXPECT_EQ(LookupStatusIn(Path("Missing.ini"), 93015, text), 3);
    EXPECT_EQ(text, "");
    EXPECT_EQ(LookupStatusIn("", 93015, text), 3);
}

TEST_F(StatusTest, ProgressWithoutWindowFoldsLineBreaksIntoTheSlot)
{
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    ASSERT_EQ(run.CreateStatusEntry(), 1);
    // With no progress window found, the progress goes to the run's slot, and code -1 keeps
    // WORKING.
    run.ReportProgress(90, "Send", "First line\r\nsecond line", -1, 0);
    std::string text;
    EXPECT_EQ(CTrovelCollector::LookupStatus(93015, text), 0);
    // The line break becomes one space in the description.
    EXPECT_EQ(text, "First line second line");
    // The file bytes are pinned exactly, including what follows the description.
    EXPECT_EQ(Read("TrovelStatus.ini"),
              "[StatusTrovel]\r\n0)ID=093015\r\n0)STATUS=WORKING\r\n0)DESCRIPTION=First line second line\n\r\n"
              "0)OWNER=" + OwnerOfThisProcess() + "\r\n");
    // The log keeps the "\r" and turns the "\n" into a space, as WriteLog does for every line.
    EXPECT_NE(Read("TrovelLog.txt").find("|  First line\r second line\n"), std::string::npos);
}

TEST_F(StatusTest, RunWithoutRunIdKeepsOutOfTheNumberedSlots)
{
    FillSlots({"150000", "090000", "120000", "130000", "140000", "160000", "170000", "180000", "190000", "200000",
               "210000"});
    char before[8000];
    // Takes a snapshot of the numbered section; the returned length leaves out the final
    // terminator.
    const DWORD length = GetPrivateProfileSectionA("StatusTrovel", before, sizeof before, Path("TrovelStatus.ini").c_str());
    CTrovelCollector libRun(defs);  // no run id, as a funcTrovelLib run
    // Without a run id, the entry goes to the StatusTrovelLib section and the slot stays -1, even
    // though all eleven numbered slots are taken.
    ASSERT_EQ(libRun.CreateStatusEntry(), 1);
    EXPECT_EQ(libRun.m_nStatusSlot, -1);
    EXPECT_EQ(Ini("TrovelStatus.ini", "StatusTrovelLib", "STATUS"), "WORKING");
    libRun.ReportProgress(95, "Completed.", "File Collection completed successfully:", 1, 1);

    char after[8000];
    ASSERT_EQ(GetPrivateProfileSectionA("StatusTrovel", after, sizeof after, Path("TrovelStatus.ini").c_str()), length);
    // The numbered section is unchanged byte for byte.
    EXPECT_EQ(std::string(before, length), std::string(after, length));
    EXPECT_EQ(Ini("TrovelStatus.ini", "StatusTrovelLib", "STATUS"), "COMPLETE");
    EXPECT_EQ(Ini("TrovelStatus.ini", "StatusTrovelLib", "DESCRIPTION"), "File Collection completed successfully:");
    std::string text;
    EXPECT_EQ(CTrovelCollector::LookupStatus(90000, text), 1);
    EXPECT_EQ(text, "run 090000");
    // Id 0 finds nothing, because the Lib section is not searched.
    EXPECT_EQ(CTrovelCollector::LookupStatus(0, text), 3);
}

// ----- log -----

TEST_F(StatusTest, LogLinesArePlainOrMarkedAndAppended)
{
    Write("TrovelLog.txt", "earlier line\n");
    // The second argument picks the form: 1 writes the line plain, 0 adds the "***" mark.
    defs.WriteLog("Zip Files", 1);
    // The "\n" is folded into a space and the "\r" is kept.
    defs.WriteLog("two\nlines\r\nhere", 0);
    const std::string log = Read("TrovelLog.txt");
    // Each line starts with the date, two spaces, the time, two spaces and "|  ". Lines are
    // appended after the text already there.
    const std::regex expected("earlier line\n"
                              "(\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d  \\|  )Zip Files\n"
                              "\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d  \\|  \\*\\*\\*  two lines\r here\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST_F(StatusTest, LogDateIsTheLocalDateMonthFirst)
{
    defs.WriteLog("x", 1);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    // The date is month, day and two-digit year; for example, January 2, 2031 gives "01/02/31  ",
    // the first 10 characters.
    snprintf(date, sizeof date, "%02d/%02d/%02d  ", now.wMonth, now.wDay, now.wYear % 100);
    EXPECT_EQ(Read("TrovelLog.txt").substr(0, 10), date);
}

// ----- questions -----

TEST_F(StatusTest, QuestionsAreAskedOnlyInAttendedRunsAndAlwaysLogged)
{
    // A box is shown only when the run is attended and the call is not quiet; otherwise IDYES
    // comes back without asking. With confirm 1 the text is logged plain, and with 0 it is marked
    // with "***".
    struct Case {
        const char* what;
        int unattended, quiet, confirm;
        bool shown;
        int result;
        const char* logMark;
    } cases[] = {
        {"attended confirmation", 0, 0, 1, true, IDNO, "|  Continue?"},
        {"attended error", 0, 0, 0, true, IDNO, "|  ***  Continue?"},
        {"unattended", 1, 0, 1, false, IDYES, "|  Continue?"},
        {"quiet", 0, 1, 0, false, IDYES, "|  ***  Continue?"},
    };
    // Set once for all cases: the shown cases return IDNO as scripted, and the hidden ones return
    // IDYES.
    answer = IDNO;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        // The log is removed for each case, so each search sees only that case's line.
        DeleteFileA(Path("TrovelLog.txt").c_str());
        defs.m_bUnattended = c.unattended;
        EXPECT_EQ(defs.AskUser("Continue?", 0x34, c.quiet, c.confirm), c.result);
        ASSERT_EQ(asked.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(asked[0].text, "Continue?");
            EXPECT_EQ(asked[0].type, 0x34u);
            EXPECT_EQ(asked[0].confirm, c.confirm);
        }
        const std::string log = Read("TrovelLog.txt");
        EXPECT_NE(log.find(std::string(c.logMark) + "\n"), std::string::npos) << log;
    }
}

// ----- progress window -----

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default handling only; the window just has to exist with its title.
    return DefWindowProcA(window, message, wParam, lParam);
}

// A hidden top-level window with the given title, as a host's progress window.
class ProgressWindow {
public:
    explicit ProgressWindow(const std::string& title)
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DefsTestProgressWindow";
        // A second registration of the class fails and the class already registered is used.
        RegisterClassA(&windowClass);
        // WS_OVERLAPPED without WS_VISIBLE keeps the window hidden. It is created on the test
        // thread, so messages posted to it land in this thread's queue, which Receive pumps.
        m_window = CreateWindowExA(0, "DefsTestProgressWindow", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~ProgressWindow() { DestroyWindow(m_window); }
    HWND Handle() const { return m_window; }

    // Pumps the thread's messages until the progress message arrives (at most `ms`).
    bool Receive(MSG& received, DWORD ms)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == TrovelProgressMessage()) {
                    received = message;
                    return true;
                }
                // Other messages are dispatched, so the window keeps working while the test waits.
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
            const DWORD spent = GetTickCount() - start;
            if (spent >= ms)
                return false;
            // Waits only for the time left, waking on any new input; for example, ms 100 with 40
            // spent waits at most 60.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
        }
    }

private:
    HWND m_window = nullptr;
};

TEST_F(StatusTest, ProgressGoesToTheWindowNamedAfterTheDevice)
{
    CreateDirectoryA(Path("Current").c_str(), nullptr);
    defs.m_strDefDir = Path("Current\\");
    Write("Current\\Current_Trovel.ini", "[CONFIGURATION]\r\nDEVICE Name=Aldera 800\r\n");
    // The title is the fixed prefix, " - " and the DEVICE Name from the current configuration.
    ASSERT_EQ(defs.WindowTitle(), "Trovel - Aldera 800");

    ProgressWindow window("Trovel - Aldera 800");
    ASSERT_NE(window.Handle(), nullptr);
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    // m_bFtpOk shows up as ftpResult 1 in the record.
    run.m_bFtpOk = 1;
    run.ReportProgress(90, "Send", "Send files to FTP server.\r\nnow", -1, 1);

    MSG message{};
    // The record is posted, so the test has to pump its own queue to get it.
    ASSERT_TRUE(window.Receive(message, 5000));
    EXPECT_EQ(message.hwnd, window.Handle());
    // The test pins wParam at 2.
    EXPECT_EQ(message.wParam, 2u);
    // Released as a host of any runtime would: from the process heap.
    std::unique_ptr<TrovelProgress, void (*)(TrovelProgress*)> record(
        reinterpret_cast<TrovelProgress*>(message.lParam),
        [](TrovelProgress* p) { EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, p)); });
    // The fields carry the call's arguments unchanged, line breaks included, unlike the status and
    // log forms.
    EXPECT_STREQ(record->title, "Send");
    EXPECT_EQ(record->percent, 90);
    EXPECT_STREQ(record->text, "Send files to FTP server.\r\nnow");
    EXPECT_EQ(record->code, -1);
    EXPECT_EQ(record->flag, 1);
    EXPECT_EQ(record->ftpResult, 1);
    // A record taken by a window writes no status slot, but the text is still logged.
    EXPECT_FALSE(Exists("TrovelStatus.ini"));
    EXPECT_NE(Read("TrovelLog.txt").find("Send files to FTP server."), std::string::npos);
}

TEST(ProgressRecord, LongTextsAreCutAndStayTerminated)
{
    // The sizes of the fixed arrays, read from a value-initialized record.
    const size_t title = sizeof(TrovelProgress{}.title), text = sizeof(TrovelProgress{}.text);
    // Lengths around both limits: empty, one short, exactly full and past each.
    const size_t lengths[] = {0, title - 1, title, text - 1, text, 3 * text};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        TrovelProgress record;
        // Filling with 'x' shows that the terminator is written, not left over from zeroed memory.
        std::memset(&record, 'x', sizeof record);
        const std::string value(length, 'a');
        FillProgress(record, 80, value, value, 3, 0, 1);
        // Each text keeps at most size-1 characters, so a value exactly as long as title loses its
        // last character to the terminator.
        EXPECT_EQ(std::string(record.title), value.substr(0, title - 1));
        EXPECT_EQ(std::string(record.text), value.substr(0, text - 1));
        EXPECT_EQ(record.percent, 80);
        EXPECT_EQ(record.code, 3);
        EXPECT_EQ(record.flag, 0);
        EXPECT_EQ(record.ftpResult, 1);
    }
}

TEST_F(StatusTest, WindowTitleWithoutDeviceName)
{
    // Without a current configuration, the title has no device part.
    EXPECT_EQ(defs.WindowTitle(), "Trovel");
    ProgressWindow window("Trovel - Aldera 800");  // another device's window does not count
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    run.ReportProgress(20, "Running...", "Running...", -1, 1);
    MSG message{};
    // Nothing arrives within 100 ms because the titles differ, so the progress goes to slot 0 of a
    // new status file.
    EXPECT_FALSE(window.Receive(message, 100));
    EXPECT_EQ(Slot(0, "DESCRIPTION"), "Running...");
    EXPECT_FALSE(Exists("TrovelLog.txt"));  // "Running..." is not logged
}

// ----- stamp and pauses -----

TEST_F(StatusTest, StampAndTimeTextShareOneClockReading)
{
    std::string timeText;
    // MakeStamp returns YYYY_MM_DD_HH_MM and sets timeText to HH_MM_SS from the same reading,
    // which it keeps in m_time.
    const std::string stamp = defs.MakeStamp(timeText);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(stamp, parts, std::regex("20(\\d\\d)_(\\d\\d)_(\\d\\d)_(\\d\\d)_(\\d\\d)"))) << stamp;
    ASSERT_TRUE(std::regex_match(timeText, std::regex("\\d\\d_\\d\\d_\\d\\d"))) << timeText;
    // "HH_MM" starts at index 11 of the stamp: in 2031_01_02_07_05 it is "07_05", matching the
    // start of "07_05_09".
    EXPECT_EQ(timeText.substr(0, 5), stamp.substr(11, 5));
    struct tm local {};
    // m_time converted to local time must give the same stamp, so both texts come from one
    // reading.
    localtime_s(&local, &defs.m_time);
    char expected[32];
    strftime(expected, sizeof expected, "%Y_%m_%d_%H_%M", &local);
    EXPECT_EQ(stamp, expected);

    // Under a test clock both come from that clock.
    struct tm fixed {};
    fixed.tm_year = 2031 - 1900;
    fixed.tm_mon = 0;
    fixed.tm_mday = 2;
    fixed.tm_hour = 7;
    fixed.tm_min = 5;
    fixed.tm_sec = 9;
    // tm_isdst -1 lets mktime decide daylight saving, so the fixed local time comes back as set.
    fixed.tm_isdst = -1;
    const time_t when = mktime(&fixed);
    // SetClock replaces the clock that MakeStamp reads.
    SetClock([when] { return when; });
    EXPECT_EQ(defs.MakeStamp(timeText), "2031_01_02_07_05");
    EXPECT_EQ(timeText, "07_05_09");
}

TEST_F(StatusTest, PausesFollowTheScale)
{
    using Clock = std::chrono::steady_clock;
    // A scale of 0.05 shortens every pause to a twentieth.
    SetPauseScale(0.05);
    auto start = Clock::now();
    CTrovelCollector run(defs);
    run.m_strRunId = "093015";
    ASSERT_EQ(run.CreateStatusEntry(), 1);  // 2000 ms scaled to 100 ms
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The bounds allow for timer granularity below and scheduling delay above.
    EXPECT_GE(spent, 90);
    EXPECT_LT(spent, 1500);
    // A scale of 0 skips pauses, so a 2000 ms pause returns at once.
    SetPauseScale(0);
    start = Clock::now();
    TrovelPause(2000);
    spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(spent, 50);
}

}  // namespace
