/*
 * Implements the installer tests' helpers. It starts programs with CreateProcessA and waits for
 * their exit codes, and reads and writes HKLM string values. It finds and reads the all-users
 * shortcuts through the shell's COM link object and reads version resources. LeftOverItems and
 * RemoveWorkstationSetUp walk the same constants: the install folder, both keys, kShortcuts and
 * the task file. So an item added there is both reported and removed. WorkstationSetUpTest
 * initialises COM once per suite for ReadShortcut, clears and re-checks leftovers before each
 * test, and removes the whole set-up after each one.
 */
#include "InstallerSupport.h"

#include "FileTree.h"
#include "Text.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

namespace installer_support {

const char* const kInstallDir = "C:\\Velmora\\Corvida";
const char* const kStateKey = "SOFTWARE\\Velmora\\Corvida";
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvida";
const char* const kTaskName = "Installation Report Reminder";

// The installer tests expect "/resubmit" as the arguments of both CSIDL_COMMON_STARTUP entries and
// no arguments for the other three.
const ShortcutPlace kShortcuts[5] = {
    {CSIDL_COMMON_DESKTOPDIRECTORY, "Corvida"},
    {CSIDL_COMMON_STARTMENU, "Corvida"},
    {CSIDL_COMMON_PROGRAMS, "Corvida"},
    {CSIDL_COMMON_STARTUP, "Reminder Corvida"},
    {CSIDL_COMMON_STARTUP, "Installation Report Reminder"},
};

namespace {

// With an output handle, that handle becomes stdin, stdout and stderr, and handle inheritance is
// switched on; without one, the child inherits nothing. The result is -1 both when the start fails
// and when the wait times out, because code keeps its initial value unless the wait ends with
// WAIT_OBJECT_0.
int Run(const std::string& commandLine, const std::string& folder, unsigned timeoutMs, HANDLE output,
        const std::function<void()>& meanwhile = {})
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = output;
    }
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into its command-line buffer, so it gets a writable copy rather
    // than the caller's string.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, output ? TRUE : FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return -1;
    // Only the process handle is needed for the wait.
    CloseHandle(process.hThread);
    // The timeout only starts counting after meanwhile returns.
    if (meanwhile)
        meanwhile();
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int RunProgram(const std::string& commandLine, const std::string& folder, unsigned timeoutMs)
{
    return Run(commandLine, folder, timeoutMs, nullptr);
}

int RunProgramDetached(const std::string& commandLine, unsigned timeoutMs, const std::function<void()>& meanwhile)
{
    // bInheritHandle is TRUE so the NUL handle can reach the child, which Run creates with
    // inheritance on.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE)
        return -1;
    const int code = Run(commandLine, "", timeoutMs, null, meanwhile);
    // The child holds its own inherited copy, so closing this one does not affect it.
    CloseHandle(null);
    return code;
}

int RunInstaller(const std::string& options)
{
    return RunProgram(std::string("\"") + INSTALLER_EXE + "\" /S " + options);
}

int RunUninstaller(const std::string& options)
{
    // As a deployment tool starts it: the installed launcher waits for the removal and
    // returns its exit code.
    const int code = RunProgram(std::string("\"") + kInstallDir + "\\Uninstall.exe\" /S " + options);
    // The launcher itself and the folder go a moment after its end, removed by a copy of
    // the uninstaller that waits for it.
    WaitForProcessesNamed("Corvida-Uninstall-cleanup.exe");
    return code;
}

std::optional<std::string> RegString(const char* key, const char* name)
{
    char buffer[1024] = {};
    // One byte is held back so the buffer stays zero-terminated even when the value fills it.
    // Values too large for it fail and give nullopt.
    DWORD size = sizeof(buffer) - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

bool SetRegString(const char* key, const char* name, const char* value)
{
    // The size counts the terminating zero, as REG_SZ data includes it.
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key, name, REG_SZ, value,
                           static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
}

bool KeyExists(const char* key)
{
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::string ShortcutPath(const ShortcutPlace& place)
{
    char folder[MAX_PATH] = {};
    // The result is not checked; on failure folder stays empty and the path begins with a
    // backslash.
    SHGetFolderPathA(nullptr, place.commonFolder, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::string(folder) + "\\" + place.name + ".lnk";
}

Shortcut ReadShortcut(const std::string& path)
{
    Shortcut result;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return result;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // Widens byte by byte, which keeps only ASCII paths intact.
        std::wstring wide(path.begin(), path.end());
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char text[MAX_PATH] = {};
            // loaded means only that the file was read; a getter that fails leaves its field
            // empty.
            result.loaded = true;
            if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
                result.target = text;
            text[0] = '\0';
            if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
                result.folder = text;
            text[0] = '\0';
            if (SUCCEEDED(link->GetArguments(text, MAX_PATH)))
                result.arguments = text;
        }
        file->Release();
    }
    link->Release();
    return result;
}

std::string TaskFile()
{
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\tasks\\" + kTaskName;
}

std::string FileVersion(const std::string& path)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return "";
    std::string data(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, &data[0]))
        return "";
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
        return "";
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
           "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

std::vector<BuiltProgram> BuiltPrograms()
{
#ifndef BUILT_CORVIDA
#define BUILT_CORVIDA ""
#endif
#ifndef BUILT_TROVELLIB
#define BUILT_TROVELLIB ""
#endif
#ifndef BUILT_TROVEL
#define BUILT_TROVEL ""
#endif
    return {
        {"Corvida.exe", BUILT_CORVIDA},
        {"TrovelLib.dll", BUILT_TROVELLIB},
        {"trovel.exe", BUILT_TROVEL},
    };
}

bool MakeFolder(const std::string& path)
{
    // MakeDirs' result is not used; success means the folder exists afterwards, so a folder that
    // already existed counts too.
    MakeDirs(path);
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string LeftOverItems()
{
    std::string items;
    // Joins the present items with ", ", e.g. the state key and the folder give
    // "HKLM\SOFTWARE\Velmora\Corvida, C:\Velmora\Corvida".
    auto note = [&items](bool present, const std::string& what) {
        if (present)
            items += (items.empty() ? "" : ", ") + what;
    };
    note(KeyExists(kStateKey), std::string("HKLM\\") + kStateKey);
    note(KeyExists(kUninstallKey), std::string("HKLM\\") + kUninstallKey);
    note(GetFileAttributesA(kInstallDir) != INVALID_FILE_ATTRIBUTES, kInstallDir);
    for (const ShortcutPlace& place : kShortcuts)
        note(GetFileAttributesA(ShortcutPath(place).c_str()) != INVALID_FILE_ATTRIBUTES, ShortcutPath(place));
    note(GetFileAttributesA(TaskFile().c_str()) != INVALID_FILE_ATTRIBUTES, "task " + std::string(kTaskName));
    return items;
}

// Ends copies of the installed program that a failed test left open (only those started
// from the program folder).
void EndInstalledPrograms()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    // The trailing backslash keeps a sibling such as C:\Velmora\CorvidaOld from matching. Both
    // sides are lowered so the prefix test ignores case.
    const std::string installed = ToLower(std::string(kInstallDir) + "\\");
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                     FALSE, entry.th32ProcessID);
        // Processes that cannot be opened with these rights are skipped.
        if (!process)
            continue;
        char image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameA(process, 0, image, &size) &&
            ToLower(image).compare(0, installed.size(), installed) == 0) {
            TerminateProcess(process, 1);
            // Waits up to ten seconds so the ended process releases its files before they are
            // deleted.
            WaitForSingleObject(process, 10000);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

void RemoveWorkstationSetUp()
{
    // Programs are ended first so open files do not hold up the uninstaller or the deletions
    // below.
    EndInstalledPrograms();
    if (GetFileAttributesA((std::string(kInstallDir) + "\\Uninstall.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
        RunUninstaller("/REMOVEDATA");
    // Whatever a failed test left behind.
    DeleteFolder(kInstallDir, false);
    // RemoveDirectoryA only removes an empty folder, so the vendor folder stays while it holds
    // anything else. Likewise RegDeleteKeyA fails while the vendor key has subkeys.
    RemoveDirectoryA("C:\\Velmora");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kStateKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    for (const ShortcutPlace& place : kShortcuts)
        DeleteFileA(ShortcutPath(place).c_str());
    // schtasks only runs when the task's definition file is present.
    if (GetFileAttributesA(TaskFile().c_str()) != INVALID_FILE_ATTRIBUTES)
        RunProgram(std::string("schtasks /delete /tn \"") + kTaskName + "\" /f");
}

void WorkstationSetUpTest::SetUpTestSuite()
{
    CoInitialize(nullptr);  // shortcuts are read through the shell's COM objects
}

void WorkstationSetUpTest::TearDownTestSuite()
{
    CoUninitialize();
}

void WorkstationSetUpTest::SetUp()
{
    const std::string left = LeftOverItems();
    if (!left.empty()) {
        std::printf("removing what an earlier run left: %s\n", left.c_str());
        RemoveWorkstationSetUp();
    }
    // An ASSERT in SetUp stops the test, so no test runs on a prefix that still holds part of the
    // set-up.
    ASSERT_EQ("", LeftOverItems()) << "the prefix holds parts of a workstation set-up";
}

void WorkstationSetUpTest::TearDown()
{
    // Runs after failing tests too, so the next test starts from the same clean state.
    RemoveWorkstationSetUp();
}

}  // namespace installer_support
