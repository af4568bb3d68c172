/*
 * Tests of the single-instance guard and the start-up bookkeeping, run against real processes.
 * Start, WaitExit and Count launch either the probe or the installed program and collect its exit
 * code. Holder keeps a probe named Corvida.exe running with the guard until it is released, so a
 * second process can be checked while the first holds it. The window tests list one process's
 * visible top-level dialogs to tell the already-running warning from the main window, and close
 * the warning by posting IDOK. Tests that create a Staged object work in kProgramFolder and read
 * kKey.
 */
#include "CorvidaApp.h"
#include "Dates.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <gtest/gtest.h>

using testing_support::PathExists;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;
using namespace workstation;

namespace {

// All three paths come from compile-time definitions (TEST_BINARY_DIR and the *_DIR_REL names), so
// the tests find the probe, the built program and its library in the build tree.
const std::string kProbe = std::string(TEST_BINARY_DIR) + "\\" + PROBE_DIR_REL + "\\" + PROBE_EXE;
const std::string kBuiltProgram = std::string(TEST_BINARY_DIR) + "\\" + CORVIDA_DIR_REL + "\\Corvida.exe";
const std::string kBuiltLibrary = std::string(TEST_BINARY_DIR) + "\\" + TROVEL_DIR_REL + "\\TrovelLib.dll";

// The program as the set-up installs it: Corvida.exe with the collector library beside it.
std::string InstallProgram(const std::string& folder)
{
    // FALSE lets each copy overwrite an existing file, so a test that installs into the same
    // folder every round always replaces what an earlier round left.
    CopyFileA(kBuiltLibrary.c_str(), (folder + "\\TrovelLib.dll").c_str(), FALSE);
    CopyFileA(kBuiltProgram.c_str(), (folder + "\\Corvida.exe").c_str(), FALSE);
    return folder + "\\Corvida.exe";
}

// Owns a process handle from Start or CreateProcessA and closes it on destruction; id is kept so
// windows can be matched to the process.
struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
    ~Process()
    {
        if (handle)
            CloseHandle(handle);
    }
};

// The executable path is quoted so a folder with spaces stays one argument. CreateProcessA may
// write into the command-line buffer, which is why a mutable string is passed. The child's working
// folder is folder, so its relative paths such as .\Data resolve there.
bool Start(const std::string& exe, const std::string& arguments, const std::string& folder, Process& process)
{
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    std::string line = "\"" + exe + "\" " + arguments;
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &start, &info))
        return false;
    // Only the process handle is waited on, so the thread handle is closed at once.
    CloseHandle(info.hThread);
    process.handle = info.hProcess;
    process.id = info.dwProcessId;
    return true;
}

// Exit code, or -1 when the process did not end in time.
int WaitExit(Process& process, DWORD timeoutMs = 20000)
{
    // A timeout or a failed wait both give -1 and leave the process running; callers that need it
    // gone terminate it themselves.
    if (WaitForSingleObject(process.handle, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.handle, &code);
    return static_cast<int>(code);
}

// Returns the probe's answer (1 when another Corvida.exe is found, 0 when not), -1 on timeout, and
// -2 when the process could not be started, so a launch failure never looks like an answer.
int Count(const std::string& exe, const std::string& folder)
{
    Process counter;
    if (!Start(exe, "count", folder, counter))
        return -2;
    return WaitExit(counter);
}

// A copy of the probe under the name Corvida.exe that stays until released; started once
// it holds the instance guard (it says so through "<event>Ready").
class Holder {
public:
    // The probe opens the same events by name and adds "Ready" to the hold event's name itself.
    // Both events are manual-reset.
    explicit Holder(const std::string& folder)
        : m_event(CreateEventA(nullptr, TRUE, FALSE, "CorvidaInstanceTestHold")),
          m_ready(CreateEventA(nullptr, TRUE, FALSE, "CorvidaInstanceTestHoldReady"))
    {
        // CreateEventA opens an existing event of that name with its current state, so both are
        // reset here; a still-set event would end the probe's wait or the wait below at once.
        ResetEvent(m_event);
        ResetEvent(m_ready);
        m_exe = folder + "\\Corvida.exe";
        CopyFileA(kProbe.c_str(), m_exe.c_str(), FALSE);
        m_started = Start(m_exe, "hold CorvidaInstanceTestHold", folder, m_process);
        // Ready, or ended early (which the caller's checks then show).
        const HANDLE either[2] = {m_ready, m_process.handle};
        // Started is true only when the ready event, index 0, fires first. If the probe exits
        // first (index 1) or neither happens within 20 s, it is false.
        if (m_started)
            m_started = WaitForMultipleObjects(2, either, FALSE, 20000) == WAIT_OBJECT_0;
    }
    // Safe after an explicit Release: the event is set again, and WaitExit on an ended process
    // returns immediately.
    ~Holder()
    {
        Release();
        CloseHandle(m_ready);
        CloseHandle(m_event);
    }
    bool Started() const { return m_started; }
    // Returns the probe's exit code, which is 0 after a normal hold, or -1 when it never started
    // or did not end within WaitExit's default 20 s.
    int Release()
    {
        SetEvent(m_event);
        return m_started ? WaitExit(m_process) : -1;
    }

private:
    HANDLE m_event;
    HANDLE m_ready;
    std::string m_exe;
    Process m_process;
    bool m_started = false;
};

TEST(SingleInstance, SecondProcessNamedCorvidaIsDetected)
{
    ScratchDir dir("instance");
    CreateDirectoryA((dir / "a").c_str(), nullptr);
    CreateDirectoryA((dir / "b").c_str(), nullptr);
    const std::string second = dir / "b\\Corvida.exe";
    const std::string other = dir / "b\\Other.exe";
    ASSERT_TRUE(CopyFileA(kProbe.c_str(), second.c_str(), FALSE)) << kProbe;
    ASSERT_TRUE(CopyFileA(kProbe.c_str(), other.c_str(), FALSE));

    // With no holder, the only Corvida.exe running is the counting process itself, so the answer
    // is 0.
    EXPECT_EQ(Count(second, dir.Path()), 0) << "alone: it finds only itself";
    {
        Holder first(dir / "a");
        ASSERT_TRUE(first.Started());
        EXPECT_EQ(Count(second, dir.Path()), 1) << "a second Corvida.exe sees the first";
        // Other.exe is not named Corvida.exe, so it sees only the holder. One Corvida.exe is not
        // enough for a 1.
        EXPECT_EQ(Count(other, dir.Path()), 0) << "a copy under another name counts only one Corvida.exe";
        EXPECT_EQ(first.Release(), 0);
    }
    // Release waited for the holder's exit, so by now it is gone and the count is back to 0.
    EXPECT_EQ(Count(second, dir.Path()), 0);
}

// EnumWindows callback. parameter points to a pair of the wanted process id and the found window.
// Returning FALSE stops the enumeration at the first match. "#32770" is the standard dialog window
// class.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter)
{
    auto* found = reinterpret_cast<std::pair<DWORD, HWND>*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    // The box counts once it shows its text (it is found while it is still being built).
    if (owner == found->first && std::string(className) == "#32770" && IsWindowVisible(window) &&
        GetDlgItem(window, 0xFFFF) != nullptr && GetWindowTextLengthA(GetDlgItem(window, 0xFFFF)) > 0) {
        found->second = window;
        return FALSE;
    }
    return TRUE;
}

TEST(SingleInstance, ProgramRefusesASecondCopyWithTheWarning)
{
    ScratchDir dir("instance_program");
    CreateDirectoryA((dir / "a").c_str(), nullptr);
    Holder first(dir / "a");
    ASSERT_TRUE(first.Started());

    CreateDirectoryA((dir / "b").c_str(), nullptr);
    const std::string programExe = InstallProgram(dir / "b");
    Process program;
    // The working folder is dir, so any start-up work would create dir\Data; the last check relies
    // on this.
    ASSERT_TRUE(Start(programExe, "", dir.Path(), program)) << programExe;
    std::pair<DWORD, HWND> box(program.id, nullptr);
    // Polls every 100 ms for up to 10 s.
    WaitFor(
        [&] {
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
            return box.second != nullptr;
        },
        10000, "the warning box", 100);
    // Without a box the program is killed before the assertion below returns, so it does not
    // outlive the test.
    if (box.second == nullptr) {
        TerminateProcess(program.handle, 1);
        WaitExit(program);
    }
    ASSERT_NE(box.second, nullptr) << "no message box appeared";
    char title[64] = {}, text[256] = {};
    GetWindowTextA(box.second, title, sizeof title);
    GetDlgItemTextA(box.second, 0xFFFF, text, sizeof text);
    EXPECT_STREQ(title, "Warning");
    EXPECT_STREQ(text, "Corvida is already running");
    // Posted rather than sent, so the test does not block on the other process's message loop;
    // IDOK closes the box as pressing OK would.
    PostMessageA(box.second, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitExit(program), 0);
    EXPECT_FALSE(PathExists(dir / "Data")) << "the refused copy does no start-up work";
}

// The visible top-level dialogs of one process: its message box (the already-running
// warning) and its main window.
struct ProcessWindows {
    DWORD id = 0;
    HWND box = nullptr;
    HWND main = nullptr;
};

// Unlike FindBox, it always returns TRUE so both windows can be found. Any visible dialog of the
// process not titled "Warning" counts as the main window. A "Warning" dialog whose text is still
// empty counts as neither.
BOOL CALLBACK FindProcessWindows(HWND window, LPARAM parameter)
{
    auto* found = reinterpret_cast<ProcessWindows*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner != found->id || std::string(className) != "#32770" || !IsWindowVisible(window))
        return TRUE;
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    HWND text = GetDlgItem(window, 0xFFFF);
    // The box counts once it shows its text (it is found while it is still being built).
    if (std::string(title) != "Warning")
        found->main = window;
    else if (text != nullptr && GetWindowTextLengthA(text) > 0)
        found->box = window;
    return TRUE;
}

// Takes a fresh snapshot on each call, so polling sees windows that appeared since the last look.
ProcessWindows WindowsOf(DWORD id)
{
    ProcessWindows found;
    found.id = id;
    EnumWindows(FindProcessWindows, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(SingleInstance, TwoCopiesStartedTogetherLeaveExactlyOne)
{
    // As at log-on with both start-up shortcuts: two copies of the program at once, both
    // created suspended and then let go together.
    Staged staged;
    // Installed once; each round starts the same copy again.
    const std::string exe = InstallProgram(kProgramFolder);
    // Repeated because the race between the two copies depends on timing that one round may not
    // hit.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Process copies[2];
        HANDLE threads[2] = {};
        for (int i = 0; i < 2; ++i) {
            STARTUPINFOA start = {};
            start.cb = sizeof start;
            PROCESS_INFORMATION info = {};
            std::string line = "\"" + exe + "\"";
            ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                       kProgramFolder, &start, &info));
            copies[i].handle = info.hProcess;
            copies[i].id = info.dwProcessId;
            threads[i] = info.hThread;
        }
        // Both copies already exist before either runs, so resuming them back to back makes their
        // guard checks overlap.
        for (HANDLE thread : threads) {
            ResumeThread(thread);
            CloseHandle(thread);
        }

        // Each copy ends up either with its main window or with the warning.
        ProcessWindows seen[2];
        // Waits up to 20 s until each copy shows either a main window or the warning.
        const bool settled = WaitFor(
            [&] {
                for (int i = 0; i < 2; ++i)
                    seen[i] = WindowsOf(copies[i].id);
                return (seen[0].box || seen[0].main) && (seen[1].box || seen[1].main);
            },
            20000);
        int boxes = 0, mains = 0;
        for (const ProcessWindows& windows : seen) {
            boxes += windows.box != nullptr;
            mains += windows.main != nullptr;
        }
        EXPECT_TRUE(settled);
        EXPECT_EQ(mains, 1) << "exactly one copy opens its window";
        EXPECT_EQ(boxes, 1) << "the other shows the already-running warning";
        for (int i = 0; i < 2; ++i) {
            // Only a copy showing the warning and no main window is dismissed and expected to exit
            // with 0.
            if (seen[i].box && !seen[i].main) {
                char text[256] = {};
                GetDlgItemTextA(seen[i].box, 0xFFFF, text, sizeof text);
                EXPECT_STREQ(text, "Corvida is already running");
                PostMessageA(seen[i].box, WM_COMMAND, IDOK, 0);
                EXPECT_EQ(WaitExit(copies[i]), 0) << "the refused copy ends";
            }
        }
        // Any copy still running, normally the one with the main window, is killed so the next
        // round starts with no copy holding the guard.
        for (Process& copy : copies) {
            if (WaitForSingleObject(copy.handle, 0) == WAIT_TIMEOUT) {
                TerminateProcess(copy.handle, 0);
                WaitExit(copy);
            }
        }
        // Stops after the first failing round instead of repeating the same timeouts up to 20
        // times.
        if (HasFailure())
            break;
    }
}

TEST(Startup, ProgramAloneDoesItsBookkeepingBeforeTheWindow)
{
    Staged staged;
    Process program;
    ASSERT_TRUE(Start(InstallProgram(kProgramFolder), "", kProgramFolder, program));
    // Without the window layer the program ends after the bookkeeping; with it, the main
    // window opens afterwards and this test ends the process itself.
    WaitFor(
        [&] {
            // Done as soon as the first-launch flag reads "0" or the process has already ended.
            return GetValue(kKey, "First Launch Flag") == "0" || WaitForSingleObject(program.handle, 0) == WAIT_OBJECT_0;
        },
        10000, "the start-up bookkeeping", 100);
    // Gives the process 2 s to end by itself. If it is still running, it has opened its window and
    // is terminated here.
    if (WaitExit(program, 2000) == -1) {
        TerminateProcess(program.handle, 0);
        WaitExit(program);
    }
    EXPECT_TRUE(PathExists(Staged::Path("Data"))) << ".\\Data\\ is created at start-up";
    EXPECT_EQ(GetValue(kKey, "First Launch Flag"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder First Launch Date"), TodayDateText());
}

TEST(Startup, DeveloperMachineSeedsAMissingReportOnly)
{
    Staged staged;
    EXPECT_TRUE(IsDeveloperMachineName("LAB-90521-07"));
    EXPECT_FALSE(IsDeveloperMachineName("VM"));
    EXPECT_FALSE(IsDeveloperMachineName("9052-1"));

    MakeDirs(".\\Dataini");
    MakeDirs(".\\Data");
    WriteFileBytes(".\\Dataini\\Corvidadata.ini", "[GroupCustomer]\r\nCustomerName=Seed\r\n");
    // With false, nothing is copied from .\Dataini into .\Data.
    SeedDeveloperReport(false);
    EXPECT_FALSE(PathExists(".\\Data\\Corvidadata.ini")) << "not a developer machine";
    SeedDeveloperReport(true);
    EXPECT_EQ(ReadFileBytes(".\\Data\\Corvidadata.ini"), "[GroupCustomer]\r\nCustomerName=Seed\r\n");
    // A report already in .\Data must survive a later seeding.
    WriteFileBytes(".\\Data\\Corvidadata.ini", "mine");
    SeedDeveloperReport(true);
    EXPECT_EQ(ReadFileBytes(".\\Data\\Corvidadata.ini"), "mine") << "an existing report is never overwritten";
}

}  // namespace
