#include "Submission.h"

#include "CollectorLibrary.h"
#include "Dates.h"
#include "FileTree.h"
#include "FindFiles.h"
#include "Identification.h"
#include "Pause.h"
#include "Registry.h"
#include "ReportPackage.h"
#include "ReportStore.h"
#include "SetupItems.h"
#include "TrovelLib.h"
#include "Shortcut.h"
#include "StateRegistry.h"
#include "SystemPaths.h"
#include "Text.h"
#include "ToolConfig.h"
#include "ZipDirectory.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <vector>

const char* const kCollectionFolder = "C:\\Velmora\\Corvida\\Collection\\";
const char* const kReminderTaskName = "Installation Report Reminder";

namespace {

const char* const kCurrentFolder = ".\\Current\\";

// A status that keeps reading "working" although the library's silent run only returns
// once its run has ended: give up after this many polls (one per second).
const int kMaxWorkingPolls = 600;
const DWORD kWorkingPollPause = 1000;
const DWORD kStatusPause = 3000;

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, args...);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// A value of the report file, cut as the fixed 255-byte buffer cuts it.
std::string ReadReportValue(const char* section, const char* key)
{
    return ReadProfileValue(kReportFile, section, key, 255);
}

// The only archive in the collection folder, which a submission empties before its run.
std::string OnlyArchiveIn(const std::string& folder)
{
    std::string found;
    for (const auto& entry : ListFolder(folder)) {
        if (entry.isFolder || !EndsWith(ToLower(entry.name), ".zip"))
            continue;
        if (!found.empty())
            return std::string();
        found = folder + entry.name;
    }
    return found;
}

const char kReportNotSent[] = " The installation report has not been sent.\n ";
const char kClosing[] = "\n\n The Corvida will now be closed.";

}  // namespace

bool SubmissionHasOwnMessage(int code)
{
    return code == SubmissionReportNotCollected || code == SubmissionReportNotInArchive;
}

std::string ReportNotCollectedMessage(const std::string& device)
{
    const std::string config = std::string(kCurrentFolder) + "Current_Trovel.ini";
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string names, problem;
    for (int n = 0;; ++n) {
        std::string package = ReadProfileValue(config, "SELECT PACKAGE", NumberedKey(n, "Name"), 120);
        if (package.empty())
            break;
        package = package.substr(package.find_last_of('\\') + 1);
        problem = ReportPackageProblem(std::string(kCurrentFolder) + "Current_Package_" + package + ".ini", folder);
        if (problem.empty())
            return std::string();  // one package that carries the report is enough
        names += (names.empty() ? "'" : ", '") + package + "'";
    }
    if (names.empty())
        problem = "No collector package is configured for it in Corvida.ini (PackageName).";
    return kReportNotSent + std::string("The collector package ") + (names.empty() ? "''" : names) +
           " of the device '" + device + "' does not collect the report, so nothing was uploaded.\n " + problem +
           "\n Please tell your site engineer. The report stays on this workstation." + kClosing;
}

std::string LocalTargetOf(const std::string& statusText)
{
    static const char kLabel[] = "Local Target: ";
    size_t start = statusText.find(kLabel);
    if (start == std::string::npos)
        return std::string();
    start += sizeof(kLabel) - 1;
    size_t end = ToLower(statusText).find(".zip", start);
    if (end == std::string::npos)
        return std::string();
    return statusText.substr(start, end + 4 - start);
}

bool ArchiveHoldsReport(const std::string& archive, const std::string& reportFile)
{
    uint32_t crc = 0, size = 0;
    std::vector<ZipEntryInfo> entries;
    if (archive.empty() || !FileCrc32(reportFile, crc, size) || !ReadZipDirectory(archive, entries))
        return false;
    const size_t slash = reportFile.find_last_of("\\/");
    const std::string name = ToLower(slash == std::string::npos ? reportFile : reportFile.substr(slash + 1));
    for (const ZipEntryInfo& entry : entries) {
        const size_t cut = entry.name.find_last_of("\\/");
        const std::string entryName = ToLower(cut == std::string::npos ? entry.name : entry.name.substr(cut + 1));
        if (entryName == name && entry.size == size && entry.crc == crc)
            return true;
    }
    return false;
}

std::string BuildCollectorOptions(const std::string& device, const std::string& serial)
{
    std::string number = StripTypedSerialPrefix(serial);
    if (!number.empty())
        return Format(" -p %c%s%c  -c %c%s%c", '"', device.c_str(), '"', '"', number.c_str(), '"');
    return Format(" -p %c%s%c ", '"', device.c_str(), '"');
}

std::string BuildTrovelIni(const std::string& ftpPath, const std::string& registryField,
                           const std::string& region, const std::string& device,
                           const std::string& packageName, const TransportProtection& protection)
{
    std::string out;
    out += Format("\n\n[%s]\r\n", "Device Version");
    out += Format("%s   =  %s\r\n", "version", "1");
    out += Format("\r\n\r\n[%s]\r\n", "configuration");
    out += Format("%s         =  %s\r\n", "FTP Path", ftpPath.c_str());
    out += Format("%s      =  %s%s \r\n", "Local Directory", "C:\\Velmora\\Corvida", "\\Collection\\");
    out += Format("%s  =  %s\r\n\r\n", "PerForm Ftp", "1");
    out += Format("%s  =  %s\r\n", "Password enable", "1");
    out += Format("%s   =  %s\r\n", "Password Value", "pavis");
    out += Format("%s    =  %s\r\n", "Computer Name", "NULL");
    out += Format("%s     =  %s\r\n", "Registry Field", registryField.c_str());
    out += Format("%s       =  %s\r\n", "User Defined", "NULL");
    out += Format("%s   =  %s\r\n", "SystemInfo", "NULL");
    out += Format("%s           =  %s\r\n", "Region", region.c_str());
    out += Format("%s      =  %s\r\n", "Device Name", device.c_str());
    const struct {
        const char* key;
        const std::string& value;
    } protectionLines[] = {
        {"Support Certificate", protection.supportCertificate},
        {"FTP TLS", protection.ftpTls},
        {"FTP TLS Fingerprint", protection.ftpTlsFingerprint},
    };
    for (const auto& line : protectionLines)
        if (!line.value.empty())
            out += Format("%s  =  %s\r\n", line.key, line.value.c_str());
    out += Format("\r\n\r\n[%s]\r\n", "SELECT PACKAGE");
    out += Format("0)%s   = %s\r\n", "Name", packageName.c_str());
    return out;
}

TransportProtection ReadTransportProtection(const std::string& toolConfig, const std::string& device)
{
    TransportProtection protection;
    protection.supportCertificate = ReadProfileValue(toolConfig, device, "Support Certificate");
    protection.ftpTls = ReadProfileValue(toolConfig, device, "FTP TLS");
    protection.ftpTlsFingerprint = ReadProfileValue(toolConfig, device, "FTP TLS Fingerprint");
    return protection;
}

std::string DirectoryIniBytes()
{
    return setup_items::kDirectoryIniTextCrLf;
}

int CCollector::PrepareCollectorConfiguration()
{
    CreateFolderPath(kCurrentFolder);
    const std::string device = GetProductType();
    const std::string trovelIni = std::string(kCurrentFolder) + "Trovel.ini";

    std::string packageName;
    {
        std::ofstream out(trovelIni, std::ios::binary | std::ios::trunc);
        if (out) {
            std::string ftpPath = ReadProfileValue(kToolConfigFile, device, "FTP Path");
            std::string registryField = ReadProfileValue(kToolConfigFile, device, "SerialNumber");
            std::string region = ReadReportValue("GroupCustomer", "CustomerRegion");
            packageName = ReadProfileValue(kToolConfigFile, device, "PackageName");
            std::string bytes = BuildTrovelIni(ftpPath, registryField, region, device, packageName,
                                               ReadTransportProtection(kToolConfigFile, device));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    for (const auto& entry : ListFolder(kCurrentFolder)) {
        std::string lower = ToLower(entry.name);
        if (StartsWith(lower, "current_") && EndsWith(lower, ".ini"))
            DeleteFileA((std::string(kCurrentFolder) + entry.name).c_str());
    }
    CopyFileA(trovelIni.c_str(), (std::string(kCurrentFolder) + "Current_Trovel.ini").c_str(), FALSE);
    CopyFileA((std::string(kCurrentFolder) + "Package_" + packageName + ".ini").c_str(),
              (std::string(kCurrentFolder) + "Current_Package_" + packageName + ".ini").c_str(), FALSE);

    std::ofstream directory(".\\Directory.ini", std::ios::binary | std::ios::trunc);
    std::string bytes = DirectoryIniBytes();
    directory.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return 1;
}

int CCollector::SubmitReport(std::string& result, int runMode)
{
    m_nRunMode = runMode;
    WriteStateValue("Data Submission Performed", "1");
    std::string firstDate;
    if (!ReadStateValue("Data Submission Date", firstDate) || firstDate.empty())
        WriteStateValue("Data Submission Date", TodayDateText());
    DeleteFolder(kCollectionFolder, true);
    PrepareCollectorConfiguration();
    // A run whose package leaves the report out would upload an archive without it on
    // every try: nothing is run.
    const std::string refusal = ReportNotCollectedMessage(GetProductType());
    if (!refusal.empty()) {
        result = refusal;
        return SubmissionReportNotCollected;
    }
    return RunCollection(result);
}

int CCollector::RunCollection(std::string& result)
{
    const CollectorLibrary& library = GetCollectorLibrary();
    std::string device = GetProductType();
    std::string serial = ReadReportValue("GroupProduct", "ProductSerialNumber");
    std::string options = BuildCollectorOptions(device, serial);

    DWORD id = library.runFileCollectionSilent("see xml report.", "Installation Report", options.c_str());
    Pause(kStatusPause);

    int notFound = 0;
    int working = 0;
    for (;;) {
        char text[256] = {};
        const int status = library.getFileCollectionStatus(id, text);
        text[sizeof(text) - 1] = '\0';
        result = text;
        switch (status) {
        case TROVEL_STATUS_WORKING:
            // A run that never ends counts as failed.
            if (++working >= kMaxWorkingPolls)
                return SubmissionFailed;
            Pause(kWorkingPollPause);
            continue;
        case TROVEL_STATUS_NO_ENTRY:
            if (++notFound >= 3)
                return SubmissionRunNotFound;
            Pause(kStatusPause);
            continue;
        case TROVEL_STATUS_COMPLETED:
            return JudgeCompletedRun(result);
        default:  // TROVEL_STATUS_FAILED, and whatever else the library might say
            return SubmissionFailed;
        }
    }
}

int CCollector::JudgeCompletedRun(std::string& result)
{
    // The report is removed only once it is known to have gone: the archive the run made
    // must hold it (a package may not collect it).
    std::string archive = LocalTargetOf(result);
    if (archive.empty() || !FileExists(archive))
        archive = OnlyArchiveIn(kCollectionFolder);
    if (result.find("failed") != std::string::npos)
        return SubmissionFailed;
    if (!ArchiveHoldsReport(archive, kReportFile)) {
        result = kReportNotSent + std::string("The collection was made without the report "
                                              "(Data\\Corvidadata.ini could not be read into it). The report "
                                              "stays on this workstation.") +
                 kClosing;
        return SubmissionReportNotInArchive;
    }
    CompleteSubmission();
    return SubmissionSent;
}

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
    DeleteFolder(".\\Data", true);
    DeleteReminderTask();
    DeleteFolder(".\\Collection", true);
    DeleteFileA(".\\Directory.ini");
    DeleteFileA(".\\TrovelLog.txt");
    DeleteFileA(".\\Log Corvida.txt");
    for (const auto& entry : ListFolder(kCurrentFolder)) {
        std::string lower = ToLower(entry.name);
        if (!StartsWith(lower, "trovel") && !StartsWith(lower, "current"))
            continue;
        std::string path = std::string(kCurrentFolder) + entry.name;
        if (entry.isFolder) {
            DeleteFolder(path, true);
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
    ShellOpen(SystemProgramPath("schtasks.exe"), Format(" /delete  /TN   %c%s%c /F", '"', kReminderTaskName, '"'));
    return 1;
}

int CCollector::RemoveShortcuts()
{
    CShortcut shortcut;
    shortcut.DeleteShortCut("Reminder Corvida", CSIDL_STARTUP);
    shortcut.DeleteShortCut("Corvida", CSIDL_DESKTOP);
    shortcut.DeleteShortCut("Corvida", CSIDL_STARTMENU);
    shortcut.DeleteShortCut("Corvida", CSIDL_PROGRAMS);
    shortcut.DeleteShortCut("Installation Report Reminder", CSIDL_STARTUP);
    return 1;
}
