/*
 * Shared helpers for the core tests: REG_SZ values under HKEY_LOCAL_MACHINE, the Staged guard, a
 * complete report record built from the field catalogue, the all-users shell folders, and the
 * scheduled reminder task created through schtasks. GetValue turns any failed read into
 * "<absent>", which tests compare against directly. The helpers write under HKLM and C:\, so the
 * tests change the machine they run on.
 */
#pragma once
// Stages the workstation as its set-up leaves it: the program's registry key with its
// flags, and C:\Velmora\Corvida as the working folder. Restores the working folder and
// removes what it staged when it ends.
#include "CompleteReport.h"
#include "FieldCatalogue.h"
#include "FileTree.h"
#include "ReportStore.h"
#include "TestSupport.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace workstation {

const char kKey[] = "SOFTWARE\\Velmora\\Corvida";
const char kSiteKey[] = "SOFTWARE\\Velmora\\CorvidaSite";
const char kProgramFolder[] = "C:\\Velmora\\Corvida";

inline void SetValue(const char* key, const std::string& name, const std::string& value)
{
    // The size passed includes the terminating zero.
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, key, name.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>(value.size() + 1));
}

inline std::string GetValue(const char* key, const std::string& name)
{
    // A value longer than 511 characters does not fit, so the read fails and returns "<absent>".
    char buffer[512] = {};
    DWORD size = sizeof(buffer);
    // RRF_RT_REG_SZ restricts the read to strings, so a value of another type also reads as
    // "<absent>".
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return "<absent>";
    return buffer;
}

inline bool KeyExists(const char* key)
{
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

inline void CreateKey(const char* key)
{
    HKEY handle;
    // Errors are not checked, and the handle is closed straight away.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    RegCloseKey(handle);
}

class Staged {
public:
    Staged()
    {
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        m_previous = cwd;
        // Both keys are deleted before being created, so values from an earlier run cannot carry
        // over.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSiteKey);
        CreateKey(kKey);
        CreateKey(kSiteKey);
        SetValue(kKey, "First Launch Flag", "1");
        SetValue(kKey, "Reminder at Startup", "1");
        SetValue(kKey, "Reminder by Scheduler", "1");
        SetValue(kKey, "Product", "Aldera 800");
        // The folder is cleared before Current is created and entered, so every test starts with
        // an empty program folder.
        DeleteFolder(kProgramFolder, false);
        MakeDirs(std::string(kProgramFolder) + "\\Current");
        SetCurrentDirectoryA(kProgramFolder);
    }
    ~Staged()
    {
        // The current folder is switched back first, because Windows will not remove a folder that
        // is a process's current folder.
        SetCurrentDirectoryA(m_previous.c_str());
        // A hidden schtasks run started by the clean-up may still hold the folder as its
        // current folder for a moment.
        testing_support::WaitFor([] { return DeleteFolder(kProgramFolder, false) && !FolderExists(kProgramFolder); },
                                 5000, "the program folder's removal", 100);
        RemoveDirectoryA("C:\\Velmora");  // only when nothing else is in it
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSiteKey);
    }
    // Copying is disabled, because a copy's destructor would clear the folder and keys a second
    // time.
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    static std::string Path(const std::string& relative) { return std::string(kProgramFolder) + "\\" + relative; }

private:
    std::string m_previous;
};

// The report that passes Submit's checks (testing_support::CompleteReport) as a record.
inline ReportRecord CompleteReport()
{
    const testing_support::ReportValues values = testing_support::CompleteReport();
    ReportRecord record;
    // Fields without a value keep their defaults. Yes/no fields parse the text with stoi into the
    // answer member; the rest copy it into the text member.
    for (const FieldInfo& field : ReportFields()) {
        const auto value = values.find({field.group, field.key});
        if (value == values.end())
            continue;
        if (field.kind == FieldKind::YesNo)
            record.*field.answer = std::stoi(value->second);
        else
            record.*field.text = value->second;
    }
    return record;
}

// The reminders of the workstation set-up.
inline std::string CommonFolder(int csidl)
{
    char path[MAX_PATH] = {};
    // If the call fails, the path stays empty.
    SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
    return path;
}

inline bool RunAndWait(const std::string& commandLine)
{
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    // CreateProcessA may write into its command line, so a modifiable copy is passed.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 30000);
    // The code starts at 1, so a failed GetExitCodeProcess counts as failure. A process still
    // running after 30 s reports STILL_ACTIVE, which is not 0.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

inline std::string TaskFile()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The scheduler keeps each task as a file named after it here. Tests check this file to see
    // whether the task exists.
    return std::string(windows) + "\\system32\\tasks\\Installation Report Reminder";
}

inline void CreateReminderTask()
{
    // The task scheduler tool takes the definition as UTF-16LE with a BOM and CR LF lines.
    const char* xml[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">",
        "  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>",
        "  <Actions Context=\"Author\"><Exec><Command>C:\\Velmora\\Corvida\\Corvida.exe</Command></Exec></Actions>",
        "</Task>",
    };
    // FF FE is the little-endian byte order mark.
    std::string bytes = "\xFF\xFE";
    for (const char* line : xml) {
        std::string text = std::string(line) + "\r\n";
        for (char c : text) {
            // Each character is followed by a zero byte, which gives UTF-16LE only because every
            // line is ASCII.
            bytes += c;
            bytes += '\0';
        }
    }
    testing_support::WriteFileBytes(Staged::Path("task.xml"), bytes);
    // /f replaces a task of the same name left by an earlier test.
    EXPECT_TRUE(RunAndWait("schtasks /create /tn \"Installation Report Reminder\" /xml \"" +
                           Staged::Path("task.xml") + "\" /f"));
    EXPECT_TRUE(testing_support::PathExists(TaskFile()));
}

}  // namespace workstation
