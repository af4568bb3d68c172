/*
 * End-to-end tests of the report submission on a staged workstation. The fixture loads the
 * collector library, installs its two entry points, and writes the site configuration, a package,
 * the report data, the reminder shortcuts and the reminder task. Each of the first tests runs the
 * submission worker against a loopback FTP server in a chosen mode, then checks the server's
 * incoming folder, the registry values, the files left behind and the reminders. The later tests
 * start the installed program with the retry argument as a separate process, watch its top-level
 * windows and compare snapshots of the workstation. SetUp installs the library before any worker
 * run, and TearDown resets it before the DLL is freed.
 */
#include "CollectorLibrary.h"
#include "FtpServer.h"
#include "PendingSubmission.h"
#include "Submission.h"
#include "SubmissionWorker.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using testing_support::FtpServer;
using testing_support::ListNames;
using testing_support::PathExists;
using testing_support::ReadFileBytes;
using testing_support::RunHost;
using testing_support::UnixPath;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;
using testing_support::ZipCheck;
using namespace workstation;

namespace {

// Every test starts from the same site: a serial in the registry, a package that collects the
// report file, a log, five reminder shortcuts and the scheduled reminder task.
class SubmitEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The DLL is loaded from the path the macro names. A null handle fails the assertion, and
        // gtest then skips the test body, with the path shown in the message.
        m_library = LoadLibraryA(TROVEL_DLL_PATH);
        ASSERT_NE(m_library, nullptr) << TROVEL_DLL_PATH;
        CollectorLibrary library{};
        // Both entry points are looked up by their exported names. The cast through void* turns
        // the FARPROC into each field's own function-pointer type.
        library.runFileCollectionSilent = reinterpret_cast<decltype(library.runFileCollectionSilent)>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "runFileCollectionSilent")));
        library.getFileCollectionStatus = reinterpret_cast<decltype(library.getFileCollectionStatus)>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "getFileCollectionStatus")));
        // Either lookup returning null stops the test here, before an incomplete library is
        // installed.
        ASSERT_TRUE(library.runFileCollectionSilent && library.getFileCollectionStatus);
        // This is installed before any worker run in the tests. TearDown replaces it with null
        // pointers before FreeLibrary, so no installed pointer outlives the loaded DLL.
        SetCollectorLibrary(library);

        // The site: the model's section, its package, a saved report and the reminders.
        SetValue(kSiteKey, "Serial", "AL800-E2E");
        // The model's section reads its serial from the registry value written just above. Its FTP
        // host is the first test's server; the other tests rewrite "FTP Path" to their own
        // address. The "NO" setting is what the first test's mode comment refers to.
        WriteFileBytes(".\\Corvida.ini",
                       "[Corvida INFO]\r\nINIVersion=e2e\r\n"
                       "[Aldera 800]\r\nSerialNumber=HKLM\\SOFTWARE\\Velmora\\CorvidaSite\\Serial\r\n"
                       "FTP Path=127.0.0.40\\incoming\r\nPackageName=Report\r\nReliquaRequired=NO\r\n");
        // The package collects the single report file from the Data folder and one registry key.
        // The success test expects this file to survive the clean-up.
        WriteFileBytes(".\\Current\\Package_Report.ini",
                       "[Package Version]\r\nversion=1\r\n[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n"
                       "0)Directory=%CURRENTDIR%\\Data\r\n0)FileFormat=Corvidadata.ini\r\n"
                       "[REGISTRY]\r\n0)HKEY=HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Corvida\r\n");
        // The log only exists so the successful submission can be seen to delete it.
        WriteFileBytes(".\\Log Corvida.txt", "trace");
        MakeDirs(".\\Data");
        WriteFileBytes(".\\Data\\Corvidadata.ini",
                       "[GroupCustomer]\r\nCustomerName=Printshop\r\nCustomerRegion=Europe\r\n"
                       "[GroupProduct]\r\nProductType=Aldera 800\r\nProductSerialNumber=AL800-E2E\r\n");
        // The common folders are created first so that the shortcut writes below cannot fail for a
        // missing directory.
        for (int csidl : {CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU,
                          CSIDL_COMMON_PROGRAMS})
            MakeDirs(CommonFolder(csidl));
        // The five shortcut paths are kept so that tests can check each one and TearDown can
        // delete whatever is left.
        m_shortcuts = {CommonFolder(CSIDL_COMMON_STARTUP) + "\\Reminder Corvida.lnk",
                       CommonFolder(CSIDL_COMMON_STARTUP) + "\\Installation Report Reminder.lnk",
                       CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Corvida.lnk",
                       CommonFolder(CSIDL_COMMON_STARTMENU) + "\\Corvida.lnk",
                       CommonFolder(CSIDL_COMMON_PROGRAMS) + "\\Corvida.lnk"};
        for (const std::string& path : m_shortcuts)
            WriteFileBytes(path, "shortcut");
        // The tests later check for this task through TaskFile().
        CreateReminderTask();
    }
    void TearDown() override
    {
        SetCollectorLibrary(CollectorLibrary{nullptr, nullptr});
        for (const std::string& path : m_shortcuts)
            DeleteFileA(path.c_str());
        // The task is deleted whether or not the test already removed it. /f skips the
        // confirmation prompt, and RunAndWait makes this finish before the library is freed.
        RunAndWait("schtasks /delete /tn \"Installation Report Reminder\" /f");
        if (m_library)
            FreeLibrary(m_library);
    }

    Staged m_staged;
    HMODULE m_library = nullptr;
    std::vector<std::string> m_shortcuts;
};

TEST_F(SubmitEndToEnd, SentReportLeavesNoTraceOnTheWorkstation)
{
    // Each test uses its own loopback address, so one test's server never answers another's
    // submission.
    FtpServer server("127.0.0.40", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());

    SubmissionResult result;
    result.mode = CheckBackupFirst;  // "NO": no backup needed
    RunSubmissionWorker(result);
    ASSERT_TRUE(result.done.load());
    // Code 1 is the outcome these tests pair with a sent archive and a full clean-up. The worker's
    // message is printed when it differs.
    ASSERT_EQ(result.code, 1) << result.message;

    // The archive reached the server, with the report inside.
    std::vector<std::string> archives = ListNames(server.Root() + "\\incoming", "*.zip");
    ASSERT_EQ(archives.size(), 1u);
    std::string listing;
    // ZipCheck writes one entry name per line into the listing. A return of 0 means the archive
    // could be read.
    EXPECT_EQ(ZipCheck(server.Root() + "\\incoming\\" + archives[0], {"--line", "{i.filename}"}, &listing), 0);
    EXPECT_NE(listing.find("Corvidadata.ini"), std::string::npos) << listing;
    // The listing must also hold the password option text, so the archive carries the site
    // password.
    EXPECT_NE(listing.find(" -PASSWORD=pavis"), std::string::npos) << listing;

    // The complete clean-up list.
    EXPECT_EQ(GetValue(kKey, "Data Submission Performed"), "1");
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "1");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder by Scheduler"), "0");
    EXPECT_EQ(GetValue(kKey, "First Launch Flag"), "0");
    // The report data and every file the collector generated must be gone.
    for (const char* gone : {".\\Data", ".\\Collection", ".\\Directory.ini", ".\\TrovelLog.txt", ".\\Log Corvida.txt",
                             ".\\Current\\Trovel.ini", ".\\Current\\Current_Trovel.ini",
                             ".\\Current\\TrovelStatus.ini", ".\\Current\\Current_Package_Report.ini"})
        EXPECT_FALSE(PathExists(gone)) << gone;
    // The package definition and the site configuration stay, so a later submission can be
    // configured again.
    EXPECT_TRUE(PathExists(".\\Current\\Package_Report.ini"));
    EXPECT_TRUE(PathExists(".\\Corvida.ini"));
    for (const std::string& path : m_shortcuts)
        EXPECT_FALSE(PathExists(path)) << path;
    // The task is deleted by a hidden schtasks run that the program does not wait for.
    EXPECT_TRUE(WaitFor([] { return !PathExists(TaskFile()); }, 5000, "the reminder task's removal"));
}

TEST_F(SubmitEndToEnd, FailedUploadKeepsTheReportAndTheReminders)
{
    // The path includes ".\\" so that WritePrivateProfileStringA edits the file in the current
    // folder and not one in the Windows directory.
    FtpServer server("127.0.0.41", FtpServer::Mode::ServerDown);
    ASSERT_TRUE(server.Start());
    WritePrivateProfileStringA("Aldera 800", "FTP Path", "127.0.0.41\\incoming", ".\\Corvida.ini");

    SubmissionResult result;
    RunSubmissionWorker(result);
    ASSERT_TRUE(result.done.load());
    // Code 2 marks a failed submission. The data stays and "Performed" is set, but "Completed" is
    // never written.
    EXPECT_EQ(result.code, 2) << result.message;
    EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.ini"));
    EXPECT_EQ(GetValue(kKey, "Data Submission Performed"), "1");
    // "<absent>" is what GetValue returns for a value that does not exist.
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "<absent>");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1");
    for (const std::string& path : m_shortcuts)
        EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(TaskFile()));
}

TEST_F(SubmitEndToEnd, PackageWithoutTheReportUploadsNothingAndSaysSo)
{
    // A site package that collects a log only: an archive would go without the report, at
    // every retry again. Nothing is run; the message names the device and the package.
    FtpServer server("127.0.0.42", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    WritePrivateProfileStringA("Aldera 800", "FTP Path", "127.0.0.42\\incoming", ".\\Corvida.ini");
    // This package collects only the log from the program folder, so the check must refuse it
    // before any collection starts.
    WriteFileBytes(".\\Current\\Package_Report.ini",
                   "[Package Version]\r\nversion=1\r\n[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n"
                   "0)Directory=%CURRENTDIR%\r\n0)FileFormat=Log Corvida.txt\r\n");

    SubmissionResult result;
    RunSubmissionWorker(result);
    ASSERT_TRUE(result.done.load());
    // The message must name both the package and the device model from the site configuration.
    EXPECT_EQ(result.code, SubmissionReportNotCollected) << result.message;
    EXPECT_NE(result.message.find("'Report' of the device 'Aldera 800' does not collect the report"), std::string::npos)
        << result.message;
    EXPECT_TRUE(ListNames(server.Root() + "\\incoming", "*.zip").empty());
    // The missing Collection folder shows that the refusal happened before the collector ran.
    EXPECT_FALSE(PathExists(".\\Collection")) << "no collection was made";

    EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.ini"));
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "<absent>");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1");
    for (const std::string& path : m_shortcuts)
        EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(TaskFile()));
}

TEST_F(SubmitEndToEnd, FullDiskWhilePackingKeepsTheReportAndTheReminders)
{
    // The collector's local directory (the program folder's "Collection") on a 2 MB file
    // system: the files are packed from where they are, and their archive does not fit.
    testing_support::SmallDisk disk("$WINEPREFIX/drive_c/Velmora/Corvida/Collection", "2m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();

    FtpServer server("127.0.0.43", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    WritePrivateProfileStringA("Aldera 800", "FTP Path", "127.0.0.43\\incoming", ".\\Corvida.ini");
    // The report and 2.6 MB that does not compress.
    std::string noise(2600000, '\0');
    // A fixed seed makes the noise the same on every run.
    unsigned state = 12345;
    for (char& c : noise) {
        // The seed is stepped once per byte. The shift by 23 followed by the cast keeps eight high
        // bits of each state, so the bytes change pseudo-randomly.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 23);
    }
    MakeDirs(".\\Big");
    WriteFileBytes(".\\Big\\noise.bin", noise);
    // Entry 0 collects the report file and entry 1 collects the noise file. The report check
    // passes, and the packing is what fails.
    WriteFileBytes(".\\Current\\Package_Report.ini",
                   "[Package Version]\r\nversion=1\r\n[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n"
                   "0)Directory=%CURRENTDIR%\\Data\r\n0)FileFormat=Corvidadata.ini\r\n"
                   "1)Filenum=1\r\n1)Recursive=0\r\n1)Directory=%CURRENTDIR%\\Big\r\n1)FileFormat=noise.bin\r\n");

    SubmissionResult result;
    RunSubmissionWorker(result);
    ASSERT_TRUE(result.done.load());
    EXPECT_EQ(result.code, 2) << result.message;
    EXPECT_NE(result.message.find("File Collection failed!"), std::string::npos) << result.message;
    EXPECT_TRUE(ListNames(server.Root() + "\\incoming", "*.zip").empty()) << "nothing half-made is sent";

    EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.ini"));
    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "<absent>");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "1");
    // Unlike the upload failure above, this test also checks that the scheduler reminder stays on.
    EXPECT_EQ(GetValue(kKey, "Reminder by Scheduler"), "1");
    for (const std::string& path : m_shortcuts)
        EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(TaskFile()));
}

// ---- The unattended retry: Corvida.exe /resubmit, as the reminders start it.

// A report that passes Submit's checks, saved as the program saves it.
void SaveCompleteReport()
{
    // The serial is overwritten to match the one SetUp wrote to the registry, so the report passes
    // the serial check. A fatal assertion here only returns from this helper; the calling test
    // goes on.
    ReportRecord record = CompleteReport();
    record.ProductSerialNumber = "AL800-E2E";  // the site's
    ASSERT_TRUE(SaveReport(record, kReportFile, "e2e"));
}

// Owns a started process. The destructor ends a process that is still running and always closes
// the handle, so a failed assertion leaves no program behind.
struct Program {
    HANDLE handle = nullptr;
    DWORD id = 0;
    ~Program()
    {
        if (handle) {
            // A zero timeout only tests whether the process is still running. If it is, it is
            // terminated with code 1, then awaited for up to 10 s before the handle is closed.
            if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT)
                TerminateProcess(handle, 1);
            WaitForSingleObject(handle, 10000);
            CloseHandle(handle);
        }
    }
};

// Corvida.exe installed in the program folder (with the collector library beside it),
// started there as a shortcut starts it.
bool StartProgram(const std::string& arguments, Program& program)
{
    // The executable and the collector DLL are copied only when the executable is missing from the
    // program folder. Both copies overwrite existing files (FALSE).
    const std::string exe = Staged::Path("Corvida.exe");
    // Once only: a running copy holds its file.
    if (!PathExists(exe) && (!CopyFileA(CORVIDA_EXE_PATH, exe.c_str(), FALSE) ||
                             !CopyFileA(TROVEL_DLL_PATH, Staged::Path("TrovelLib.dll").c_str(), FALSE)))
        return false;
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    // The executable path is quoted so that spaces survive. The string's own buffer is passed
    // because the parameter is a writable char pointer.
    std::string line = "\"" + exe + "\" " + arguments;
    // The process starts in kProgramFolder, as a shortcut would start it, and inherits no handles.
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, kProgramFolder, &start, &info))
        return false;
    // The thread handle is not needed. The process handle now belongs to the Program, which closes
    // it.
    CloseHandle(info.hThread);
    program.handle = info.hProcess;
    program.id = info.dwProcessId;
    return true;
}

// An in/out parameter for EnumWindows: the callback reads the process id and fills in the first
// matching window.
struct WindowSearch {
    DWORD process;
    HWND found;
};

// Returning FALSE stops the enumeration at the first visible top-level window owned by the
// process. TRUE keeps it going.
BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process, polled until one appears, the process ends
// or the time is up.
HWND WaitForWindow(const Program& program, DWORD timeoutMs)
{
    // WaitFor polls every 200 ms. The lambda stops early once the process handle is signalled, so
    // an ended program yields null without waiting out the timeout.
    HWND found = nullptr;
    WaitFor(
        [&] {
            WindowSearch search{program.id, nullptr};
            EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
            found = search.found;
            return found != nullptr || WaitForSingleObject(program.handle, 0) == WAIT_OBJECT_0;
        },
        timeoutMs, "a window of the program", 200);
    return found;
}

std::string WindowText(HWND window)
{
    // The buffer starts as zeros, so a null or untitled window gives "". Longer titles are cut to
    // 511 characters.
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What a failed retry must leave exactly as it was.
std::string Snapshot(const std::vector<std::string>& shortcuts)
{
    // The report bytes, six registry values, each shortcut's content and the task file are joined
    // with '|'. A change in any of them makes two snapshots differ.
    std::string state = ReadFileBytes(kReportFile) + "|";
    for (const char* name : {"Data Submission Performed", "Data Submission Completed", "Data Submission Date",
                             "Reminder at Startup", "Reminder by Scheduler", "First Launch Flag"})
        state += std::string(name) + "=" + GetValue(kKey, name) + "|";
    for (const std::string& path : shortcuts)
        state += path + ":" + ReadFileBytes(path) + "|";
    return state + "task:" + ReadFileBytes(TaskFile());
}

TEST_F(SubmitEndToEnd, RetrySendsAFailedSubmissionOnceTheServerIsUp)
{
    WritePrivateProfileStringA("Aldera 800", "FTP Path", "127.0.0.110\\incoming", ".\\Corvida.ini");
    SaveCompleteReport();
    // Changes typed after the Submit by a program that then died: the retry neither offers
    // nor sends them.
    WriteFileBytes(".\\Data\\Corvidadata.savepoint", "[GroupCustomer]\r\nCustomerName=Typed later\r\n");
    {
        // The technician's Submit, with the support centre out of reach.
        FtpServer down("127.0.0.110", FtpServer::Mode::ServerDown);
        ASSERT_TRUE(down.Start());
        SubmissionResult result;
        RunSubmissionWorker(result);
        ASSERT_EQ(result.code, 2) << result.message;
        // A failed Submit must leave the submission pending; otherwise the retries below would
        // have nothing to do.
        ASSERT_TRUE(IsSubmissionPending());
        const std::string before = Snapshot(m_shortcuts);

        // The retry while the server is still down: nothing shown, nothing changed.
        Program retry;
        // The second retry further down passes the same argument in upper case, so both spellings
        // must be accepted.
        ASSERT_TRUE(StartProgram("/resubmit", retry));
        // A null window after the wait means the program ended, or the two minutes passed, without
        // showing anything.
        HWND shown = WaitForWindow(retry, 120000);
        EXPECT_EQ(shown, nullptr) << "a failed retry shows: " << WindowText(shown);
        // The retry must end on its own within 60 s before the snapshot is taken again.
        ASSERT_EQ(WaitForSingleObject(retry.handle, 60000), WAIT_OBJECT_0);
        EXPECT_EQ(Snapshot(m_shortcuts), before);
        EXPECT_TRUE(IsSubmissionPending());
        EXPECT_TRUE(PathExists(".\\Data\\Corvidadata.savepoint"));
    }

    // The ServerDown server is destroyed at the end of the block above, which frees the address
    // for this server.
    FtpServer up("127.0.0.110", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(up.Start());
    Program retry;
    ASSERT_TRUE(StartProgram("/RESUBMIT", retry));
    // One notification, then the program ends once it is acknowledged.
    HWND box = WaitForWindow(retry, 120000);
    ASSERT_NE(box, nullptr) << "no notification";
    // The title must be "Notification", the same text the test with nothing pending checks
    // against.
    EXPECT_EQ(WindowText(box), "Notification");
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_EQ(std::string(text), kResubmitSentMessage);
    // Posting IDOK acknowledges the box. The program must then end within 30 s.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(retry.handle, 30000), WAIT_OBJECT_0);

    std::vector<std::string> archives = ListNames(up.Root() + "\\incoming", "*.zip");
    ASSERT_EQ(archives.size(), 1u);
    std::string listing;
    EXPECT_EQ(ZipCheck(up.Root() + "\\incoming\\" + archives[0], {"--line", "{i.filename}"}, &listing), 0);
    EXPECT_NE(listing.find("Corvidadata.ini"), std::string::npos) << listing;
    // The archive holds the saved report only, not the later-typed savepoint.
    EXPECT_EQ(listing.find("Corvidadata.savepoint"), std::string::npos) << listing;
    // The collector packs with the site password every submission uses.
    std::string extracted;
    // Only the report entry is extracted, using the site password. The listing names the extracted
    // entry on its first line.
    ZipCheck(up.Root() + "\\incoming\\" + archives[0],
             {"--only", "*Corvidadata.ini", "--line", "{i.filename}", "--password", "pavis", "--extract",
              UnixPath(".\\sent")},
             &extracted);
    std::string sent;
    // If nothing was extracted, sent stays empty and the next check fails.
    if (!extracted.empty())
        sent = ReadFileBytes(".\\sent\\" + extracted.substr(0, extracted.find('\n')));
    EXPECT_NE(sent.find("CustomerName="), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Typed later"), std::string::npos) << sent;

    EXPECT_EQ(GetValue(kKey, "Data Submission Completed"), "1");
    EXPECT_EQ(GetValue(kKey, "Reminder at Startup"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder by Scheduler"), "0");
    EXPECT_FALSE(PathExists(".\\Data"));
    for (const std::string& path : m_shortcuts)
        EXPECT_FALSE(PathExists(path)) << path;
    // The task is deleted by a hidden schtasks run that the program does not wait for.
    EXPECT_TRUE(WaitFor([] { return !PathExists(TaskFile()); }, 5000, "the reminder task's removal"));
    // A successful retry clears the pending state, so later reminders no longer resend.
    EXPECT_FALSE(IsSubmissionPending());
}

TEST_F(SubmitEndToEnd, RetryWithoutAPendingSubmissionOpensTheReport)
{
    // Nothing submitted yet: the reminder opens the report window, as a plain start does.
    SaveCompleteReport();
    const std::string report = ReadFileBytes(kReportFile);
    Program program;
    ASSERT_TRUE(StartProgram("/resubmit", program));
    HWND window = WaitForWindow(program, 60000);
    ASSERT_NE(window, nullptr) << "no report window";
    EXPECT_NE(WindowText(window), "Notification");
    // Opening the report alone must neither mark a submission nor rewrite the saved report.
    EXPECT_EQ(GetValue(kKey, "Data Submission Performed"), "<absent>");
    EXPECT_EQ(ReadFileBytes(kReportFile), report);
}

TEST_F(SubmitEndToEnd, RetryLeavesAnOpenReportAlone)
{
    // The technician has the report open after a failed Submit: the retry ends at once,
    // without a warning, and sends nothing.
    FtpServer server("127.0.0.111", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    WritePrivateProfileStringA("Aldera 800", "FTP Path", "127.0.0.111\\incoming", ".\\Corvida.ini");
    SaveCompleteReport();
    // Setting "Performed" alone is enough for the submission to count as pending, as the next
    // assertion shows.
    SetValue(kKey, "Data Submission Performed", "1");
    ASSERT_TRUE(IsSubmissionPending());

    Program open;
    // With no arguments the program opens the report window and keeps running. Its Program
    // destructor terminates it when the test ends.
    ASSERT_TRUE(StartProgram("", open));
    ASSERT_NE(WaitForWindow(open, 60000), nullptr) << "no report window";
    Program retry;
    ASSERT_TRUE(StartProgram("/resubmit", retry));
    // The retry must exit within 30 s. The checks that follow require that no window was found for
    // it, nothing was uploaded and the submission is still pending.
    ASSERT_EQ(WaitForSingleObject(retry.handle, 30000), WAIT_OBJECT_0);
    WindowSearch search{retry.id, nullptr};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(search.found, nullptr);
    EXPECT_TRUE(ListNames(server.Root() + "\\incoming", "*.zip").empty());
    EXPECT_TRUE(IsSubmissionPending());
}

}  // namespace
