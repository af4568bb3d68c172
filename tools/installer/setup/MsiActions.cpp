// Custom actions of the MSI workstation set-up: the site check and the site files, the
// reminder task and the clean-up that the Windows Installer's own tables cannot express.
// Scheduled by tools/installer/Corvida.wxs; each one is an edge around SiteSetup.
#include "SetupItems.h"
#include "SetupResources.h"
#include "SiteSetup.h"

#include "FileTree.h"
#include "Handles.h"
#include "Profile.h"
#include "Text.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <shlobj.h>

#include <string>

namespace {

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

std::string Property(MSIHANDLE session, const char* name)
{
    DWORD size = 0;
    char empty[1] = "";
    if (MsiGetPropertyA(session, name, empty, &size) != ERROR_MORE_DATA)
        return "";
    std::string value(size + 1, '\0');
    size = static_cast<DWORD>(value.size());
    if (MsiGetPropertyA(session, name, &value[0], &size) != ERROR_SUCCESS)
        return "";
    value.resize(size);
    return value;
}

// Text that the installer will format (a log line) with its square brackets kept:
// "[Aldera 800]" would otherwise read as a property.
std::string Unformatted(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '[' ? std::string("[\\[]") : c == ']' ? std::string("[\\]]") : std::string(1, c);
    return escaped;
}

// One line in the installer's log.
void Log(MSIHANDLE session, const std::string& text)
{
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringA(record, 0, Unformatted("Corvida set-up: " + text).c_str());
    MsiProcessMessage(session, INSTALLMESSAGE_INFO, record);
}

std::string Resource(int id)
{
    HMODULE module = ThisModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

// A temporary copy of a carried file, deleted with its owner.
class TempCopy {
public:
    TempCopy(const std::string& bytes, const char* prefix)
    {
        char folder[MAX_PATH] = "";
        char name[MAX_PATH] = "";
        if (GetTempPathA(MAX_PATH, folder) && GetTempFileNameA(folder, prefix, 0, name) &&
            WriteWholeFile(name, bytes))
            m_path = name;
        else if (name[0])
            DeleteFileA(name);
    }
    ~TempCopy()
    {
        if (!m_path.empty())
            DeleteFileA(m_path.c_str());
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string StateValue(const char* name)
{
    char value[1024] = "";
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, setup_items::kStateKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return "";
    return value;
}

// Runs a program of the system folder by its full path (never one planted elsewhere) and
// returns its exit code (-1 when it could not be run).
int RunSystemProgram(const char* name, const std::string& arguments)
{
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string program = std::string(system) + "\\" + name;
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, system,
                        &startup, &started))
        return -1;
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

// The task definition as the task scheduler's tool takes it: the program folder filled
// in, UTF-16LE with a byte-order mark and CR LF lines.
std::string TaskDefinition()
{
    std::string text = ReplaceAll(Resource(IDR_TASK_DEFINITION), "\r\n", "\n");
    text = ReplaceAll(text, "@INSTDIR@", setup_items::kInstallDir);
    text = ReplaceAll(text, "\n", "\r\n");
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {  // the definition is plain ASCII
        utf16 += c;
        utf16 += '\0';
    }
    return utf16;
}

// `content` as CheckSite gave it: "*" the sample, "=" and the file's bytes in hexadecimal.
bool PlaceFile(const std::string& content, int sampleId, const std::string& target)
{
    if (content == "*")
        return WriteWholeFile(target, Resource(sampleId));
    std::string bytes;
    return content[0] == '=' && FromHex(content.substr(1), bytes) && WriteWholeFile(target, bytes);
}

bool KeyIsEmpty(HKEY root, const char* key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    const RegistryKey handle(opened);
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool ok = RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return ok && subkeys == 0 && values == 0;
}

// An upgrade removes the older version in a nested removal. Windows tells that removal
// it is part of an upgrade (UPGRADINGPRODUCTCODE); Wine's installer does not, so the newer
// version also leaves this mark for it, valid for a few minutes.
std::string UpgradeMark()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\Temp\\Corvida-setup-upgrade.mark";
}

bool UpgradeUnderWay(MSIHANDLE session)
{
    if (!Property(session, "UPGRADINGPRODUCTCODE").empty())
        return true;
    WIN32_FILE_ATTRIBUTE_DATA mark;
    if (!GetFileAttributesExA(UpgradeMark().c_str(), GetFileExInfoStandard, &mark))
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const ULONGLONG tenMinutes = 10ULL * 60 * 10000000;
    return ticks(now) - ticks(mark.ftLastWriteTime) < tenMinutes;
}

// The folders of the shortcuts (SetupItems.wxi) and the all-users shell folders they are.
const struct {
    const char* property;
    int folder;
} kShortcutFolders[] = {
    {"DesktopFolder", CSIDL_COMMON_DESKTOPDIRECTORY},
    {"StartMenuFolder", CSIDL_COMMON_STARTMENU},
    {"ProgramMenuFolder", CSIDL_COMMON_PROGRAMS},
    {"StartupFolder", CSIDL_COMMON_STARTUP},
};

}  // namespace

// Shortcuts go to the all-users folders. Wine's installer resolves the shell folders per
// user even for a per-machine package; on Windows these are the values it sets itself.
extern "C" __declspec(dllexport) UINT __stdcall UseCommonFolders(MSIHANDLE session)
{
    for (const auto& entry : kShortcutFolders) {
        char path[MAX_PATH] = "";
        if (SUCCEEDED(SHGetFolderPathA(nullptr, entry.folder, nullptr, SHGFP_TYPE_CURRENT, path)))
            MsiSetPropertyA(session, entry.property, (std::string(path) + "\\").c_str());
    }
    return ERROR_SUCCESS;
}

// Decides the site values (PRODUCT, CONFIG, PACKAGE, SUPPORTCERT, FTPTLS, FTPTLSPIN) before
// anything is installed: sets CORVIDA_REFUSED to the reason when they do not fit together
// (a launch condition shows it), otherwise the values the registry table and the deferred
// actions use.
extern "C" __declspec(dllexport) UINT __stdcall CheckSite(MSIHANDLE session)
{
    const std::string sampleConfigBytes = Resource(IDR_SAMPLE_CONFIG);
    const std::string samplePackageBytes = Resource(IDR_SAMPLE_PACKAGE);
    TempCopy sampleConfig(sampleConfigBytes, "cvc");
    TempCopy samplePackage(samplePackageBytes, "cvp");

    SiteRequest request;
    request.product = Trim(Property(session, "PRODUCT"));
    request.config = FullPath(Trim(Property(session, "CONFIG")));
    request.package = FullPath(Trim(Property(session, "PACKAGE")));
    request.supportCert = FullPath(Trim(Property(session, "SUPPORTCERT")));
    request.ftpTls = Trim(Property(session, "FTPTLS"));
    const std::string ftpTlsPin = Trim(Property(session, "FTPTLSPIN"));
    request.installedProduct = StateValue(setup_items::kValueProduct);
    request.programFolder = setup_items::kInstallDir;
    request.sampleConfig = sampleConfig.path();
    request.samplePackage = samplePackage.path();
    SiteChoice choice = ResolveSite(request);
    const std::string inUse = ProgramInUse(setup_items::kInstallDir);
    if (!inUse.empty())
        choice.refusal = inUse;

    // What the deferred action installs travels in its data: it runs as the local system,
    // which may not read the site's share that the installing user reads.
    std::string configContent;
    std::string packageContent;
    auto content = [](const std::string& chosen, const std::string& sample, std::string& data) {
        std::string bytes;
        if (chosen.empty() || chosen == sample)
            data = chosen.empty() ? "" : "*";
        else if (ReadFileText(chosen, bytes))
            data = "=" + ToHex(bytes);
        else
            return false;
        return true;
    };
    if (choice.refusal.empty() && !content(choice.configSource, request.sampleConfig, configContent))
        choice.refusal = "The site configuration " + choice.configSource + " could not be read.";
    if (choice.refusal.empty() && !content(choice.packageSource, request.samplePackage, packageContent))
        choice.refusal = "The collector package " + choice.packageSource + " could not be read.";
    std::string certContent;
    if (choice.refusal.empty() && !content(request.supportCert, "", certContent))
        choice.refusal = "The support centre's certificate " + request.supportCert + " could not be read.";

    if (!choice.refusal.empty()) {
        Log(session, "refused: " + choice.refusal);
        // The launch condition shows it through "[CORVIDA_REFUSED]", which inserts the
        // value as it is.
        MsiSetPropertyA(session, "CORVIDA_REFUSED", choice.refusal.c_str());
        return ERROR_SUCCESS;
    }
    MsiSetPropertyA(session, "CORVIDA_REFUSED", "");
    MsiSetPropertyA(session, "CORVIDA_PRODUCT", choice.product.c_str());
    // An upgrade keeps the bookkeeping of a program that has already been opened.
    const std::string firstLaunch = StateValue(setup_items::kValueFirstLaunch);
    MsiSetPropertyA(session, "CORVIDA_FIRST_LAUNCH", firstLaunch.empty() ? "1" : firstLaunch.c_str());

    MsiSetPropertyA(session, "PlaceSiteFiles",
                    JoinFields({configContent, packageContent, choice.packageName, choice.product, certContent,
                                request.ftpTls, ftpTlsPin})
                        .c_str());
    auto shown = [](const std::string& content, const std::string& chosen) {
        return content.empty() ? std::string("kept") : content == "*" ? std::string("sample") : chosen;
    };
    Log(session, "device model '" + choice.product + "', configuration " +
                     shown(configContent, choice.configSource) + ", package '" + choice.packageName + "' " +
                     shown(packageContent, choice.packageSource));
    return ERROR_SUCCESS;
}

// Before a removal: refused (by the launch condition) while a program runs.
extern "C" __declspec(dllexport) UINT __stdcall CheckRemoval(MSIHANDLE session)
{
    const std::string refusal = ProgramInUse(setup_items::kInstallDir);
    if (!refusal.empty())
        Log(session, "refused: " + refusal);
    MsiSetPropertyA(session, "CORVIDA_REFUSED", refusal.c_str());
    return ERROR_SUCCESS;
}

// Immediate, just before the older version is removed in an upgrade (Wine's installer
// removes it at once, before the deferred actions run): see UpgradeMark.
extern "C" __declspec(dllexport) UINT __stdcall MarkUpgrade(MSIHANDLE session)
{
    if (!WriteWholeFile(UpgradeMark(), "upgrade\r\n"))
        Log(session, "the upgrade mark could not be written: " + UpgradeMark());
    return ERROR_SUCCESS;
}

// Deferred: installs the site configuration and the collector package that CheckSite chose.
extern "C" __declspec(dllexport) UINT __stdcall PlaceSiteFiles(MSIHANDLE session)
{
    DeleteFileA(UpgradeMark().c_str());  // the older version is gone by now
    const std::string data = Property(session, "CustomActionData");
    const std::string folder = setup_items::kInstallDir;
    const std::string config = Field(data, 0);
    const std::string package = Field(data, 1);
    const std::string packageName = Field(data, 2);
    const std::string configFile = folder + "\\" + setup_items::kSampleConfig;
    if (!config.empty() && !PlaceFile(config, IDR_SAMPLE_CONFIG, configFile)) {
        Log(session, "the site configuration could not be written to " + configFile);
        return ERROR_INSTALL_FAILURE;
    }
    MakeDirs(folder + "\\Current");
    const std::string packageFile = folder + "\\Current\\Package_" + packageName + ".ini";
    if (!package.empty() && !PlaceFile(package, IDR_SAMPLE_PACKAGE, packageFile)) {
        Log(session, "the collector package could not be written to " + packageFile);
        return ERROR_INSTALL_FAILURE;
    }

    // The site's protection, into the model's section (the report program passes it on to
    // the collector): the archives sealed for the support centre, and FTP over TLS.
    const std::string product = Field(data, 3);
    const std::string cert = Field(data, 4);
    const std::string certFile = folder + "\\SupportCentre.crt";
    const struct {
        const char* key;
        std::string value;
    } protection[] = {{"Support Certificate", cert.empty() ? "" : certFile},
                      {"FTP TLS", Field(data, 5)},
                      {"FTP TLS Fingerprint", Field(data, 6)}};
    if (!cert.empty() && !PlaceFile(cert, 0, certFile)) {
        Log(session, "the support centre's certificate could not be written to " + certFile);
        return ERROR_INSTALL_FAILURE;
    }
    for (const auto& p : protection) {
        if (p.value.empty())
            continue;
        // Without it the site would go on unprotected while believing otherwise.
        if (!WriteProfileValue(configFile, product, p.key, p.value)) {
            Log(session, std::string("\"") + p.key + "\" could not be written to " + configFile);
            return ERROR_INSTALL_FAILURE;
        }
        Log(session, std::string(p.key) + ": " + p.value);
    }
    return ERROR_SUCCESS;
}

// Deferred, after the site files: the working files the programs write beside themselves
// (made when missing, as the NSIS installer makes them), then the program folder's
// permissions by the system's icacls. Failures are logged; the set-up goes on.
extern "C" __declspec(dllexport) UINT __stdcall SecureProgramFolder(MSIHANDLE session)
{
    const std::string folder = setup_items::kInstallDir;
    for (const char* sub : {"Data", "Collection", "Current"})
        MakeDirs(folder + "\\" + sub);
    const struct {
        const char* name;
        const char* content;
    } working[] = {
        {"Directory.ini", setup_items::kDirectoryIniTextCrLf},  // as the report program writes it
        {"TrovelLog.txt", ""},
        {"Log Corvida.txt", ""},
    };
    for (const auto& file : working) {
        const std::string path = folder + "\\" + file.name;
        if (!FileExists(path) && !WriteWholeFile(path, file.content))
            Log(session, "could not be made: " + path);
    }
    for (const auto& permission : setup_items::kPermissions) {
        const std::string target = std::string(permission.path) == "." ? folder : folder + "\\" + permission.path;
        const int code = RunSystemProgram("icacls.exe", "\"" + target + "\" " + permission.arguments + " /Q");
        Log(session, "Permissions of " + target + ": " + permission.arguments + " (icacls: " + std::to_string(code) +
                         ")");
    }
    return ERROR_SUCCESS;
}

// Deferred: the scheduled reminder. Without it the rest of the set-up still stands, and
// "Reminder by Scheduler" says so.
extern "C" __declspec(dllexport) UINT __stdcall CreateReminderTask(MSIHANDLE session)
{
    TempCopy definition(TaskDefinition(), "cvt");
    const int code = definition.path().empty()
                         ? -1
                         : RunSystemProgram("schtasks.exe", std::string("/create /tn \"") + setup_items::kTaskName +
                                                                "\" /xml \"" + definition.path() + "\" /f");
    if (code != 0) {
        Log(session, "the reminder task could not be created (schtasks: " + std::to_string(code) + ")");
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, setup_items::kStateKey, setup_items::kValueReminderScheduler, REG_SZ, "0",
                        2);
    }
    return ERROR_SUCCESS;
}

// Deferred, on removal (not on an upgrade's removal of the older version): the task, what
// the set-up, the program and the collector wrote beside the programs, the report when
// REMOVEDATA=1 (the action's data), and the program's registry key.
extern "C" __declspec(dllexport) UINT __stdcall RemoveSite(MSIHANDLE session)
{
    if (UpgradeUnderWay(session)) {
        Log(session, "an upgrade removes this version: the site, the report and the task stay");
        return ERROR_SUCCESS;
    }
    const bool removeData = Trim(Property(session, "CustomActionData")) == "1";
    const int code =
        RunSystemProgram("schtasks.exe", std::string("/delete /tn \"") + setup_items::kTaskName + "\" /f");
    Log(session, "reminder task deleted (schtasks: " + std::to_string(code) + ", 1 when it was gone already)");
    const std::string folder = setup_items::kInstallDir;
    for (const char* file : setup_items::kWrittenFiles)
        DeleteFileA((folder + "\\" + file).c_str());
    for (const char* sub : setup_items::kWrittenFolders)
        DeleteFolder(folder + "\\" + sub, false);
    if (removeData)
        DeleteFolder(folder + "\\Data", false);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, setup_items::kStateKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, setup_items::kStateKey);
    if (KeyIsEmpty(HKEY_LOCAL_MACHINE, setup_items::kVendorKey))
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, setup_items::kVendorKey);
    return ERROR_SUCCESS;
}

// Deferred, after the installer's own folder removal: the program folder and the vendor
// folder when nothing is left in them (a kept report keeps them). Wine's installer also
// removes a shell folder that the removal of the shortcuts left empty (the start-up
// folder): it is put back, as other programs expect it.
extern "C" __declspec(dllexport) UINT __stdcall RemoveEmptyFolders(MSIHANDLE session)
{
    if (UpgradeUnderWay(session))
        return ERROR_SUCCESS;
    RemoveDirectoryA((std::string(setup_items::kInstallDir) + "\\Data").c_str());  // made empty by the set-up
    RemoveDirectoryA(setup_items::kInstallDir);
    RemoveDirectoryA(setup_items::kVendorDir);
    for (const auto& entry : kShortcutFolders) {
        char path[MAX_PATH] = "";
        SHGetFolderPathA(nullptr, entry.folder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    }
    return ERROR_SUCCESS;
}
