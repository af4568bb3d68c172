/*
 * Drives the submission path against a scripted collector library: starting a collection run,
 * polling its status, checking that the archive holds the report, booking the attempt in the
 * registry, and cleaning up after success. FakeLibrary replaces the library through
 * SetCollectorLibrary. Its static fields hold the script of status answers and record the run's
 * arguments and each poll's time, so a test calls Install before the code under test runs. The
 * Submission fixture stages the workstation and installs a tool configuration, a package that
 * collects the report, and the report itself. It also shortens every pause to a tenth.
 */
#include "Submission.h"
#include "CollectorLibrary.h"
#include "Dates.h"
#include "Pause.h"
#include "PendingSubmission.h"
#include "SubmissionWorker.h"
#include "TestSupport.h"
#include "Workstation.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <vector>

using testing_support::PathExists;
using testing_support::ReadFileBytes;
using testing_support::WaitFor;
using testing_support::WaitForProcessesNamed;
using testing_support::WriteFileBytes;
using namespace workstation;

namespace {

// Path of the probe program built with the tests. One test copies it under the scheduler tool's
// name and takes a "<path>.ran" file as the sign that it was started.
const std::string kProbe = std::string(TEST_BINARY_DIR) + "\\" + PROBE_DIR_REL + "\\" + PROBE_EXE;

// A collector library that answers polls from a script and records what it was given.
// A run that completes leaves an archive in the collection folder as the real one does,
// holding the report unless told otherwise.
struct FakeLibrary {
    // One scripted poll result: the status Status returns and the text it copies out.
    struct Answer {
        int status;
        const char* text;
    };
    // Answers are given in order; once they are used up, the last one repeats.
    static std::vector<Answer> script;
    // Tick count of each Status call. Its size is the number of polls made.
    static std::vector<DWORD> pollTimes;
    static std::string description, subject, options;
    // Run returns this id and Status expects it back. A test sets 0 to act as a run the library
    // refused.
    static DWORD runId;
    static bool collectsReport;

    // Records its three arguments. An archive is written only when some scripted answer has status
    // 1, so a script that never completes leaves the collection folder empty.
    static DWORD Run(const char* d, const char* s, const char* o)
    {
        description = d;
        subject = s;
        options = o;
        bool completes = false;
        for (const Answer& answer : script)
            completes = completes || answer.status == 1;
        if (!completes)
            return runId;
        MakeDirs(kCollectionFolder);
        HZIP zip = CreateZip(std::string(kCollectionFolder) + "Fake_2008_03_05_10_00.zip", "pavis");
        ZipAdd(zip, "Fake_2008_03_05_10_00\\Description.txt", ".\\Data\\Corvidadata.ini");
        // With collectsReport false, the archive holds the description entry alone, as a package
        // that skips the report would produce.
        if (collectsReport)
            ZipAdd(zip, "Fake_2008_03_05_10_00\\Report\\Corvidadata.ini", ".\\Data\\Corvidadata.ini");
        CloseZip(zip);
        return runId;
    }
    static int Status(DWORD id, char* text)
    {
        EXPECT_EQ(id, runId);
        pollTimes.push_back(GetTickCount());
        // The time is pushed before the lookup, so size() is one-based here. With three answers,
        // the fourth poll gets the third answer again.
        Answer answer = pollTimes.size() <= script.size() ? script[pollTimes.size() - 1] : script.back();
        // Copies at most 255 characters and a terminator, so the caller's buffer must hold 256
        // bytes.
        lstrcpynA(text, answer.text, 256);
        return answer.status;
    }
    // Resets the poll record and collectsReport, so a test that cleared the flag does not affect
    // the next one. runId and the recorded arguments are left as they are.
    static void Install(std::vector<Answer> answers)
    {
        script = std::move(answers);
        pollTimes.clear();
        collectsReport = true;
        SetCollectorLibrary(CollectorLibrary{Run, Status});
    }
};
std::vector<FakeLibrary::Answer> FakeLibrary::script;
std::vector<DWORD> FakeLibrary::pollTimes;
std::string FakeLibrary::description, FakeLibrary::subject, FakeLibrary::options;
DWORD FakeLibrary::runId = 134501;
bool FakeLibrary::collectsReport = true;

// The site configuration and a package that collects the report, as the set-up installs them.
const char kToolConfig[] = "[Aldera 800]\r\nPackageName=Aldera\r\n";
// Collects the report file from the Data folder under %CURRENTDIR%. The logs-only package below
// collects *.log from Logs and never includes the report.
const char kReportPackage[] =
    "[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n0)Directory=%CURRENTDIR%\\Data\\\r\n0)FileFormat=Corvidadata.ini\r\n";
const char kLogsOnlyPackage[] =
    "[FILES]\r\n0)Filenum=5\r\n0)Recursive=0\r\n0)Directory=%CURRENTDIR%\\Logs\\\r\n0)FileFormat=*.log\r\n";

class Submission : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPauseScale(10);  // 3000 ms pauses take 300 ms
        WriteFileBytes(".\\Corvida.ini", kToolConfig);
        WriteFileBytes(".\\Current\\Package_Aldera.ini", kReportPackage);
        MakeDirs(".\\Data");
        WriteFileBytes(".\\Data\\Corvidadata.ini",
                       "[GroupCustomer]\r\nCustomerRegion=Europe\r\n[GroupProduct]\r\nProductSerialNumber=user^4711\r\n");
    }
    // Restores full-length pauses for tests outside this fixture.
    void TearDown() override { SetPauseScale(100); }
    // Members are built before SetUp runs, so the current folder is already the program folder
    // when SetUp writes its relative paths.
    Staged staged;
};

TEST_F(Submission, StatusPollOutcomes)
{
    // Per row: the return code expected from RunCollection, how many polls are made, the text
    // handed back, and whether completion is booked.
    struct Case {
        const char* name;
        std::vector<FakeLibrary::Answer> answers;
        int expected;
        size_t polls;
        const char* text;
        bool completed;
    } cases[] = {
        {"completed", {{1, "File Collection complete."}}, 1, 1, "File Collection complete.", true},
        {"completed but failed upload", {{1, "File Collection failed!"}}, 2, 1, "File Collection failed!", false},
        {"Failed with capital F is not a failure", {{1, "Upload Failed"}}, 1, 1, "Upload Failed", true},
        {"run failed", {{2, "No packages are available."}}, 2, 1, "No packages are available.", false},
        {"no entry three times", {{3, ""}}, 3, 3, "", false},
        {"no entry then found", {{3, ""}, {3, ""}, {1, "done"}}, 1, 3, "done", true},
        {"working then completed", {{0, "working"}, {0, "working"}, {1, "done"}}, 1, 3, "done", true},
    };
    for (const Case& c : cases) {
        // A completed row deletes the Data folder and sets the flag, so both are rebuilt before
        // every row.
        SetValue(kKey, "Data Submission Completed", "0");
        MakeDirs(".\\Data");
        WriteFileBytes(".\\Data\\Corvidadata.ini", "[GroupProduct]\r\nProductSerialNumber=user^4711\r\n");
        FakeLibrary::Install(c.answers);
        // Starting from "stale" shows that the result is overwritten, even with an empty text.
        std::string result = "stale";
        EXPECT_EQ(CCollector().RunCollection(result), c.expected) << c.name;
        EXPECT_EQ(FakeLibrary::pollTimes.size(), c.polls) << c.name;
        EXPECT_EQ(result, c.text) << c.name;
        EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), c.completed ? "1" : "0") << c.name;
        EXPECT_EQ(PathExists(".\\Data"), !c.completed) << c.name;
        // Every repeated poll comes after a pause: no spinning on "working" or "no entry".
        for (size_t i = 1; i < FakeLibrary::pollTimes.size(); ++i)
            EXPECT_GE(FakeLibrary::pollTimes[i] - FakeLibrary::pollTimes[i - 1], 80u) << c.name << " poll " << i;
    }
    // Only the last run's arguments remain. The serial number "user^4711" is passed after -c as
    // "4711", with the text up to '^' dropped.
    EXPECT_EQ(FakeLibrary::description, "see xml report.");
    EXPECT_EQ(FakeLibrary::subject, "Installation Report");
    EXPECT_EQ(FakeLibrary::options, " -p \"Aldera 800\"  -c \"4711\"");
}

TEST_F(Submission, ArchiveWithoutTheReportFailsAndKeepsIt)
{
    // A package that does not collect the report: the upload went, the report did not.
    FakeLibrary::Install({{1, "File Collection completed successfully:  Collected Packages: Logs. Local Target: "
                              "C:\\Velmora\\Corvida\\Collection\\Fake_2008_03_05_10_00.zip FTP Server: 127.0.0.1."}});
    // Set after Install, because Install turns it back on.
    FakeLibrary::collectsReport = false;
    SetValue(kKey, "Data Submission Completed", "0");
    std::string result;
    // The run completed, but its archive lacks the report. The report, the unset Completed flag
    // and the startup reminder all stay.
    EXPECT_EQ(CCollector().RunCollection(result), SubmissionReportNotInArchive);
    EXPECT_TRUE(SubmissionHasOwnMessage(SubmissionReportNotInArchive));
    EXPECT_NE(result.find("without the report"), std::string::npos) << result;
    EXPECT_EQ(result.find("connection"), std::string::npos) << result;
    EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.ini"));
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1");

    // The same summary with the report collected goes on to the completion steps.
    FakeLibrary::Install(FakeLibrary::script);
    EXPECT_EQ(CCollector().RunCollection(result), 1);
    EXPECT_FALSE(PathExists(".\\Data"));
}

TEST_F(Submission, NoEntryRetriesArePausedLikeTheFirstWait)
{
    FakeLibrary::Install({{3, ""}});
    DWORD start = GetTickCount();
    std::string result;
    EXPECT_EQ(CCollector().RunCollection(result), 3);
    ASSERT_EQ(FakeLibrary::pollTimes.size(), 3u);
    // At a tenth, the 3000 ms wait takes about 300 ms. The bound of 280 leaves room for timer
    // resolution.
    EXPECT_GE(FakeLibrary::pollTimes[0] - start, 280u) << "first poll after the 3000 ms wait";
    // Polls one to three are separated by two pauses, about 600 ms, checked against 560.
    EXPECT_GE(FakeLibrary::pollTimes[2] - FakeLibrary::pollTimes[0], 560u) << "two 3000 ms pauses";
}

TEST_F(Submission, RetryIsTheSubmitRunAndAFailedOneChangesNothing)
{
    const struct {
        const char* name;
        DWORD runId;  // 0: the library refused to start (a run of this minute, collector busy)
        std::vector<FakeLibrary::Answer> answers;
        bool sent;
        const char* package = kReportPackage;
    } cases[] = {
        {"run refused", 0, {{3, ""}}, false},
        {"upload failed", 134501, {{0, "Running..."}, {1, "File Collection completed. FTP upload failed"}}, false},
        // Would upload an archive without the report at every reminder: nothing is run.
        {"package without the report", 134501, {{1, "File Collection complete."}}, false, kLogsOnlyPackage},
        {"sent", 134501, {{1, "File Collection complete."}}, true},
    };
    for (const auto& c : cases) {
        WriteFileBytes(".\\Current\\Package_Aldera.ini", c.package);
        // Each row starts from a saved complete report and the registry state of an earlier
        // attempt.
        ASSERT_TRUE(SaveReport(CompleteReport(), kReportFile, "test")) << c.name;
        SetValue(kKey, "Data Submission Performed", "1");
        SetValue(kKey, "Data Submission Date", "12/01/26");
        const std::string report = ReadFileBytes(kReportFile);
        FakeLibrary::runId = c.runId;
        FakeLibrary::subject.clear();
        FakeLibrary::Install(c.answers);

        EXPECT_EQ(RetryPendingSubmission(), c.sent) << c.name;
        // Only the package that collects the report reaches Run, which records the subject. Even a
        // refused run records it.
        EXPECT_EQ(FakeLibrary::subject, c.package == kReportPackage ? "Installation Report" : "")
            << c.name << ": the run Submit starts, or none";
        // The date of the first attempt is never changed by a retry.
        EXPECT_EQ(GetValue(kKey, "Data Submission Date"), "12/01/26") << c.name;
        if (c.sent) {
            EXPECT_FALSE(PathExists(kReportFile)) << c.name;
            EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "1") << c.name;
            EXPECT_FALSE(IsSubmissionPending()) << c.name;
        } else {
            // A failed retry leaves the saved report byte for byte, keeps the reminder, and keeps
            // the submission pending.
            EXPECT_EQ(ReadFileBytes(kReportFile), report) << c.name;
            EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "<absent>") << c.name;
            EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1") << c.name;
            EXPECT_TRUE(IsSubmissionPending()) << c.name;
        }
    }
    // runId is static, so the default is put back for the tests that follow.
    FakeLibrary::runId = 134501;
}

TEST_F(Submission, APackageWithoutTheReportIsToldAndNothingRuns)
{
    WriteFileBytes(".\\Current\\Package_Aldera.ini", kLogsOnlyPackage);
    FakeLibrary::Install({{1, "File Collection complete."}});
    FakeLibrary::subject.clear();
    const std::string report = ReadFileBytes(".\\Data\\Corvidadata.ini");

    SubmissionResult submit;
    submit.mode = SubmitDirectly;
    RunSubmissionWorker(submit);  // what Submit runs behind its window

    // The package is checked before anything runs, so no subject is recorded, no poll is made, and
    // the report stays unchanged.
    EXPECT_EQ(submit.code, SubmissionReportNotCollected);
    EXPECT_TRUE(SubmissionHasOwnMessage(submit.code)) << "Submit shows this text, not the connection one";
    // The message names the package and the model, each in single quotes.
    for (const char* told : {"has not been sent", "'Aldera'", "'Aldera 800'", "does not collect the report",
                             "nothing was uploaded"})
        EXPECT_NE(submit.message.find(told), std::string::npos) << told << " in: " << submit.message;
    EXPECT_EQ(FakeLibrary::subject, "") << "no collection was started";
    EXPECT_TRUE(FakeLibrary::pollTimes.empty());
    EXPECT_EQ(ReadFileBytes(".\\Data\\Corvidadata.ini"), report);
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1");
}

// The program folder is the current folder; a program planted there under the name of the
// task scheduler's tool must not be the one the clean-up starts.
TEST_F(Submission, ReminderTaskDeletionStartsTheSystemsProgramOnly)
{
    CreateReminderTask();  // before the planting: the helper starts schtasks by its bare name
    const std::string planted = Staged::Path("schtasks.exe");
    ASSERT_TRUE(CopyFileA(kProbe.c_str(), planted.c_str(), FALSE));

    // The clean-up starts schtasks to delete the task. The copy planted in the current folder must
    // not be the one started.
    CCollector().DeleteReminderTask();

    EXPECT_TRUE(WaitFor([] { return !PathExists(TaskFile()); }, 10000, "the reminder task's removal"))
        << "the system's schtasks deleted the task";
    // Every schtasks.exe the clean-up started, planted or not, has ended: a planted one
    // has left its trace by now.
    WaitForProcessesNamed("schtasks.exe");
    // The probe leaves this file only if it was started.
    EXPECT_FALSE(PathExists(planted + ".ran")) << "the planted schtasks.exe ran";
}

TEST_F(Submission, SubmitReportBooksTheAttemptAndWritesTheConfiguration)
{
    // An empty date counts as no earlier attempt, so today's date is booked.
    SetValue(kKey, "Data Submission Date", "");
    // An old collection folder must be removed before the run.
    MakeDirs(std::string(kCollectionFolder) + "old");
    FakeLibrary::Install({{2, "File Collection failed!"}});
    std::string result;
    // The attempt is booked, and both configuration files are written, even though the scripted
    // run fails with code 2.
    EXPECT_EQ(CCollector().SubmitReport(result, 0), 2);
    EXPECT_EQ(GetValue(kKey, "Data Submission Performed"), "1");
    EXPECT_EQ(GetValue(kKey, "Data Submission Date"), TodayDateText());
    EXPECT_FALSE(PathExists(kCollectionFolder));
    EXPECT_TRUE(PathExists(".\\Current\\Trovel.ini"));
    EXPECT_TRUE(PathExists(".\\Directory.ini"));
    EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.ini")) << "a failed run keeps the report";

    // The first attempt's date stays.
    SetValue(kKey, "Data Submission Date", "2001-02-03");
    // With a date already present, SubmitReport keeps it.
    CCollector().SubmitReport(result, 0);
    EXPECT_EQ(GetValue(kKey, "Data Submission Date"), "2001-02-03");
}

TEST_F(Submission, WorkerAsksForABackupFirstWhenNoneIsRecent)
{
    // The backup check looks at this folder; if it exists, the worker would not ask.
    ASSERT_FALSE(PathExists("C:\\Dastrel\\Reliqua")) << "this test needs a workstation without backups";
    WriteFileBytes(".\\Corvida.ini", "[Aldera 800]\r\nReliquaRequired=5d\r\n");
    FakeLibrary::Install({{1, "done"}});
    // The worker tells a window when it is done, as it tells the submission window.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const UINT doneMessage = WM_APP + 7;
    auto shared = std::make_shared<SubmissionResult>();
    shared->mode = CheckBackupFirst;
    // The result is handed over as a shared pointer, so the test and the worker both hold it.
    ASSERT_TRUE(StartSubmissionWorker(shared, window, doneMessage));
    // Waits up to 5 s for the done message, taking it off the queue.
    const bool told = WaitFor(
        [&] {
            MSG message;
            return PeekMessageA(&message, window, doneMessage, doneMessage, PM_REMOVE) != FALSE;
        },
        5000, "the worker's message");
    DestroyWindow(window);
    ASSERT_TRUE(told) << "the worker posts its message when done";
    const SubmissionResult& result = *shared;
    ASSERT_TRUE(result.done.load());
    // Code 6 comes with the question text. Nothing was run and no attempt was booked.
    EXPECT_EQ(result.code, 6);
    EXPECT_EQ(result.message,
              " It is recommended to perform a Backup and Restore before submitting the forms.\n"
              " Do you want to continue anyway?");
    EXPECT_TRUE(FakeLibrary::pollTimes.empty()) << "nothing was submitted";
    EXPECT_EQ(GetValue(kKey, "Data Submission Performed"), "<absent>");

    // "NO" needs no backup; submit-directly never looks.
    for (auto setting : {std::make_pair(CheckBackupFirst, "NO"), std::make_pair(SubmitDirectly, "30d")}) {
        // The configuration is rewritten each time, with the package name plus this loop's backup
        // setting.
        WriteFileBytes(".\\Corvida.ini", kToolConfig + std::string("ReliquaRequired=") + setting.second + "\r\n");
        MakeDirs(".\\Data");
        FakeLibrary::Install({{2, "File Collection failed!"}});
        SubmissionResult direct;
        direct.mode = setting.first;
        RunSubmissionWorker(direct);
        EXPECT_TRUE(direct.done.load());
        // Both modes reach the scripted failed run, so its code and text pass through unchanged.
        EXPECT_EQ(direct.code, 2) << setting.second;
        EXPECT_EQ(direct.message, "File Collection failed!");
    }
}

// ---- clean-up after a successful submission ------------------------------------------

TEST_F(Submission, SuccessRemovesEveryTraceOfTheReport)
{
    // Working files as a run leaves them.
    MakeDirs(".\\Collection\\VM_2008_03_05_10_00");
    // Working files a run leaves in the program folder, in Collection, and in Current, including a
    // nested folder.
    WriteFileBytes(".\\Collection\\VM_2008_03_05_10_00\\a.txt", "x");
    WriteFileBytes(".\\Directory.ini", "x");
    WriteFileBytes(".\\TrovelLog.txt", "x");
    WriteFileBytes(".\\Log Corvida.txt", "x");
    for (const char* name : {"Trovel.ini", "Current_Trovel.ini", "TrovelStatus.ini", "trovel_old.cfg",
                             "Current_Package_Aldera.ini", "Devices.ini"})
        WriteFileBytes(std::string(".\\Current\\") + name, "x");
    MakeDirs(".\\Current\\currentDir\\inner");
    WriteFileBytes(".\\Current\\currentDir\\inner\\f.txt", "x");

    // The reminders: all-users shortcuts (one read-only), a per-user shortcut of the
    // same name, and the scheduled task.
    const std::string startup = CommonFolder(CSIDL_COMMON_STARTUP);
    const std::string shortcuts[] = {
        startup + "\\Reminder Corvida.lnk",
        startup + "\\Installation Report Reminder.lnk",
        CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Corvida.lnk",
        CommonFolder(CSIDL_COMMON_STARTMENU) + "\\Corvida.lnk",
        CommonFolder(CSIDL_COMMON_PROGRAMS) + "\\Corvida.lnk",
    };
    for (const std::string& path : shortcuts) {
        MakeDirs(path.substr(0, path.find_last_of('\\')));
        WriteFileBytes(path, "shortcut");
    }
    // A read-only shortcut must still be deleted.
    SetFileAttributesA(shortcuts[2].c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string personal = CommonFolder(CSIDL_DESKTOPDIRECTORY) + "\\Corvida.lnk";
    MakeDirs(CommonFolder(CSIDL_DESKTOPDIRECTORY));
    WriteFileBytes(personal, "per-user shortcut");
    // The task is created last, so its removal can be watched at the end.
    CreateReminderTask();

    FakeLibrary::Install({{1, "File Collection complete."}});
    std::string result;
    EXPECT_EQ(CCollector().SubmitReport(result, 0), 1);

    // Success books completion and switches off every reminder flag, including the first-launch
    // flag.
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "1");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder by Scheduler"), "0");
    EXPECT_EQ(GetValue(kKey, "First Launch Flag"), "0");
    for (const char* gone : {".\\Data", ".\\Collection", ".\\Directory.ini", ".\\TrovelLog.txt", ".\\Log Corvida.txt",
                             ".\\Current\\Trovel.ini", ".\\Current\\Current_Trovel.ini", ".\\Current\\TrovelStatus.ini",
                             ".\\Current\\trovel_old.cfg", ".\\Current\\Current_Package_Aldera.ini",
                             ".\\Current\\currentDir"})
        EXPECT_FALSE(PathExists(gone)) << gone;
    // The package definition, Devices.ini and the tool configuration are not working files and
    // must survive.
    EXPECT_TRUE(PathExists(".\\Current\\Package_Aldera.ini"));
    EXPECT_TRUE(PathExists(".\\Current\\Devices.ini"));
    EXPECT_TRUE(PathExists(".\\Corvida.ini"));
    for (const std::string& path : shortcuts)
        EXPECT_FALSE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(personal)) << "the per-user shortcut is not touched";
    // The per-user shortcut lies outside the staged folder, so the test deletes it itself.
    DeleteFileA(personal.c_str());

    // The task is deleted by a hidden schtasks run that the program does not wait for.
    EXPECT_TRUE(WaitFor([] { return !PathExists(TaskFile()); }, 10000, "the reminder task's removal"));
}

TEST_F(Submission, CompletionWithoutTheRegistryKeyStillCleansUp)
{
    // Without the program key, completion cannot be booked.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    WriteFileBytes(".\\TrovelLog.txt", "x");
    CCollector collector;
    // MarkSubmissionCompleted returns false and must not recreate the key.
    EXPECT_FALSE(collector.MarkSubmissionCompleted());
    // CompleteSubmission still removes the files and returns 1.
    EXPECT_EQ(collector.CompleteSubmission(), 1);
    EXPECT_FALSE(KeyExists(kKey));
    EXPECT_FALSE(PathExists(".\\Data"));
    EXPECT_FALSE(PathExists(".\\TrovelLog.txt"));
}

}  // namespace
