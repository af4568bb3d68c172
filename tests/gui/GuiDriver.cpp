/*
 * Drives another process's dialogs from the test process. Search and FindTopLevel filter what
 * EnumWindows reports by process id, visibility and the standard dialog class, and WaitTopLevel
 * repeats that enumeration until a window matches or the time-out passes. ProgramSession keeps the
 * PROCESS_INFORMATION filled by Launch. Its process and thread ids feed those searches and
 * FocusWindow, and the destructor kills a still-running process before closing its handles. The
 * free functions work on window handles alone through sent or posted messages, and SelectTab reads
 * a tab rectangle through memory allocated inside the program's process.
 */
#include "GuiDriver.h"

#include "TestSupport.h"

#include <commctrl.h>

#include <thread>
#include <vector>

namespace gui {

namespace {
// Input and result of one EnumWindows pass: wantBox asks for a message box, otherwise title is a
// prefix of the wanted window text; found stays null until a window matches.
struct Search {
    DWORD pid;
    std::string title;
    bool wantBox;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !IsWindowVisible(hwnd))
        return TRUE;
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof(cls));
    if (std::string(cls) != "#32770")
        return TRUE;
    // A message box is told apart from other dialogs by having child 0xFFFF and lacking both child
    // 1040 (the control SelectTab clicks as the tab strip) and child 975.
    bool isBox = GetDlgItem(hwnd, 0xFFFF) != nullptr && GetDlgItem(hwnd, 1040) == nullptr &&
                 GetDlgItem(hwnd, 975) == nullptr;
    if (search->wantBox) {
        if (isBox) {
            search->found = hwnd;
            // FALSE stops EnumWindows at the first match, so when several windows qualify the
            // enumeration order decides which one is found.
            return FALSE;
        }
        return TRUE;
    }
    // A prefix compare: a title of "Main - " matches "Main - Page", and an empty title would match
    // any visible non-box dialog of the process.
    if (WindowText(hwnd).compare(0, search->title.size(), search->title) == 0 && !isBox) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

ProgramSession::~ProgramSession()
{
    // m_process is value-initialised, so a session that never launched has a null handle and
    // nothing is killed or closed.
    if (m_process.hProcess) {
        Kill();
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
    }
}

bool ProgramSession::Start(const std::string& exe, const std::string& folder, DWORD timeoutMs)
{
    // WaitMain runs only after a successful launch, and each step may use the full timeoutMs, so
    // Start can take up to twice that.
    return Launch(exe, folder, timeoutMs) && WaitMain(timeoutMs);
}

bool ProgramSession::Launch(const std::string& exe, const std::string& folder, DWORD timeoutMs)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // The path is quoted so that spaces in it do not split the command line, and CreateProcessA
    // gets the string's own writable storage.
    std::string command = "\"" + exe + "\"";
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &m_process))
        return false;
    // The result is ignored, so a time-out here still counts as a successful launch.
    WaitForInputIdle(m_process.hProcess, timeoutMs);
    return true;
}

bool ProgramSession::WaitMain(DWORD timeoutMs)
{
    // The main window is the first non-box dialog whose title starts with this prefix; on time-out
    // m_main stays null and Main returns null.
    m_main = WaitDialog("Corvida - ", timeoutMs);
    return m_main != nullptr;
}

void ProgramSession::Kill()
{
    if (Running()) {
        // The killed process ends with exit code 99, which ExitCode then reports, and the wait
        // allows up to 5 seconds for it to finish ending.
        TerminateProcess(m_process.hProcess, 99);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
}

bool ProgramSession::WaitExit(DWORD timeoutMs)
{
    return WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool ProgramSession::Running() const
{
    // A zero-time wait returns WAIT_TIMEOUT only while the process handle is not yet signalled,
    // which means it is still running.
    return m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ProgramSession::ExitCode() const
{
    DWORD code = 0;
    // The result is ignored: on failure code stays 0, and before the process ends the call reports
    // STILL_ACTIVE.
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

// Waits for a top-level window of the program that the search describes.
static HWND WaitTopLevel(Search search, DWORD timeoutMs)
{
    // found is reset before each enumeration, so a window that went away between passes is not
    // reported; the value returned comes from the last pass.
    testing_support::WaitFor([&] {
        search.found = nullptr;
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, timeoutMs);
    return search.found;
}

HWND ProgramSession::WaitDialog(const std::string& title, DWORD timeoutMs) const
{
    return WaitTopLevel(Search{m_process.dwProcessId, title, false, nullptr}, timeoutMs);
}

HWND ProgramSession::WaitMessageBox(DWORD timeoutMs) const
{
    // The empty title is never compared, because wantBox sends FindTopLevel down the message box
    // branch.
    return WaitTopLevel(Search{m_process.dwProcessId, "", true, nullptr}, timeoutMs);
}

HWND ProgramSession::FocusWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // Asks about the primary thread from CreateProcess only, so focus held by windows of other
    // threads is not seen; failure gives null.
    if (!GetGUIThreadInfo(m_process.dwThreadId, &info))
        return nullptr;
    return info.hwndFocus;
}

std::string WindowText(HWND hwnd)
{
    char text[4096] = {};
    // SMTO_ABORTIFHUNG and the 5-second limit keep a hung program from stalling the test. On
    // failure the zeroed buffer gives an empty string, and longer texts are cut to 4095
    // characters.
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    return text;
}

std::string BoxText(HWND box)
{
    return WindowText(GetDlgItem(box, 0xFFFF));
}

void PostClick(HWND dialog, int id)
{
    // The lParam carries the button's own handle, as a real click would; posting returns at once,
    // so a handler that opens a modal box does not block the test.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SetText(HWND control, const std::string& text)
{
    // A multi-line edit reports no change for WM_SETTEXT: replace its text as typing would.
    if (GetWindowLongA(control, GWL_STYLE) & ES_MULTILINE) {
        SendMessageA(control, EM_SETSEL, 0, -1);
        SendMessageA(control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void SetTextAsync(HWND control, const std::string& text)
{
    // The lambda copies the handle and text, so the detached thread can outlive the caller's
    // string; it is never joined.
    std::thread([control, text] { SetText(control, text); }).detach();
}

bool ChooseListEntry(HWND page, int id, const std::string& text)
{
    HWND combo = GetDlgItem(page, id);
    LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR)
        return false;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is sent to the page by hand, and
    // SendMessage returns only after the page has handled it.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return true;
}

bool SelectTab(HWND main, int index)
{
    HWND tab = GetDlgItem(main, 1040);
    // The tab's rectangle comes from the program's memory: ask for it into a buffer there.
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return false;
    // TCM_GETITEMRECT writes the RECT at its lParam address in the tab's own process, so the
    // buffer is allocated there and read back.
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    RECT rect = {};
    // The short-circuit skips the message if the allocation failed and skips the read if the tab
    // answered zero.
    bool ok = remote && SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote)) &&
              ReadProcessMemory(process, remote, &rect, sizeof(rect), nullptr);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!ok)
        return false;
    // Clicks the tab's centre in the tab control's client coordinates; for example, rect
    // 10,2,90,22 gives the point (50,12).
    LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tab, WM_LBUTTONUP, 0, point);
    // Succeeds only if the current selection afterwards equals index, so a click that left the tab
    // unchanged returns false.
    return static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)) == index;
}

namespace {
struct ChildSearch {
    int id;
    HWND found;
};
// Takes the first descendant dialog that holds a child with the id. EnumChildWindows also visits
// deeper descendants, so the order of the window tree decides between several matches.
BOOL CALLBACK FindPage(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof(cls));
    if (std::string(cls) == "#32770" && GetDlgItem(hwnd, search->id)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND PageWithControl(HWND main, int id)
{
    ChildSearch search{id, nullptr};
    EnumChildWindows(main, FindPage, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void PressKey(HWND control, UINT key)
{
    // Repeat count 1 for the press; the release's 0xC0000001 also sets the previous-state and
    // transition bits that a real key-up carries.
    PostMessageA(control, WM_KEYDOWN, key, 1);
    PostMessageA(control, WM_KEYUP, key, 0xC0000001);
}

void Screenshot(HWND window, const std::string& name)
{
    const char* docs = std::getenv("CORVIDA_DOCS_DIR");
    // An unset or empty variable turns screenshots off.
    if (!docs || !*docs)
        return;
    Sleep(300);  // let the window finish painting
    RECT rect;
    GetWindowRect(window, &rect);
    // An X geometry WIDTHxHEIGHT+X+Y: a 640x480 window at (100,50) gives 640x480+100+50.
    std::string geometry = std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) +
                           "+" + std::to_string(rect.left) + "+" + std::to_string(rect.top);
    // Runs ImageMagick import on the host to grab the whole root display and crop it to the
    // window; +repage drops the crop offset from the saved PNG.
    testing_support::RunHost("import -window root -crop " + geometry + " +repage '" + std::string(docs) + "/" + name +
                             ".png'");
}

}  // namespace gui
