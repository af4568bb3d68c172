// After a report has been sent: the program's registry flags, then the report, its
// shortcuts, the reminder task and the collector's files are removed.
#include "Submission.h"

#include "FileTree.h"
#include "FindFiles.h"
#include "Registry.h"
#include "SetupItems.h"
#include "ShellOpen.h"
#include "Shortcut.h"
#include "StateRegistry.h"
#include "SystemPaths.h"
#include "Text.h"

#include <windows.h>

const char* const kReminderTaskName = setup_items::kTaskName;

int CCollector::CompleteSubmission()
{
    MarkSubmissionCompleted();
    RemoveInstallation();
    return 1;
}

bool CCollector::MarkSubmissionCompleted()
{
    CRegistry key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kCorvidaKey))
        return false;
    key.SetString("0", "Reminder at Startup");
    key.SetString("0", "Reminder by Scheduler");
    key.SetString("0", "First Launch Flag");
    key.SetString("1", "Data Submission Completed");
    return true;
}

int CCollector::RemoveInstallation()
{
    RemoveShortcuts();
    DeleteFolder(".\\Data", false);
    DeleteReminderTask();
    DeleteFolder(".\\Collection", false);
    DeleteFileA(".\\Directory.ini");
    DeleteFileA(".\\TrovelLog.txt");
    DeleteFileA(".\\Log Corvida.txt");
    for (const auto& entry : ListFolder(kCollectorConfigFolder)) {
        std::string lower = ToLower(entry.name);
        if (!StartsWith(lower, "trovel") && !StartsWith(lower, "current"))
            continue;
        std::string path = std::string(kCollectorConfigFolder) + entry.name;
        if (entry.isFolder) {
            DeleteFolder(path, false);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    return 1;
}

int CCollector::DeleteReminderTask()
{
    // By full path: the program folder is the current folder, where a "schtasks.exe"
    // would otherwise be found first.
    ShellOpen(SystemProgramPath("schtasks.exe"), FormatText(" /delete  /TN   %c%s%c /F", '"', kReminderTaskName, '"'));
    return 1;
}

int CCollector::RemoveShortcuts()
{
    CShortcut shortcut;
    for (const setup_items::SetupShortcut& item : setup_items::kShortcuts)
        shortcut.DeleteShortCut(item.name, item.shellFolder);
    return 1;
}
