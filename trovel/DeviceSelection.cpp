// Directory file, definitions folder, device choice and installation, the registry
// device list, and the machine id.
#include "Definitions.h"
#include "FileTree.h"
#include "FindFiles.h"
#include "Handles.h"
#include "Profile.h"
#include "Registry.h"
#include "RegistryReference.h"
#include "SetupItems.h"
#include "SystemFacts.h"
#include "Text.h"

namespace {

const char kDirectoryFile[] = ".\\Directory.ini";
const char kDevicesFile[] = ".\\Devices.ini";
const char kTrovelKey[] = "Software\\Velmora\\Trovel";
const char kNotSupported[] = "Device selected for Trovel is not supported.";
const char kNoDeviceIdentity[] = "The current device configuration has no Device ID or DEVICE Name.";

// Used both when the device file does not exist and when copying it fails.
std::string MissingDeviceFile(const std::string& file)
{
    return "Missing or invalid device configuration file '" + file + "'.";
}

// Installs the device's definitions and brings them up to date: 1, or the first failure.
int InstallAndPrepare(CTrovelDefinitions& defs, const std::string& base, const std::string& dir, std::string& result)
{
    // Both refresh flags are set, but only after a successful install, so a failed install never
    // prepares packages.
    const int code = defs.InstallDevice(defs.m_bSystemInfo, base, dir, result);
    return code != TROVEL_OUTCOME_COMPLETED ? code : defs.PrepareDefinitions(base, result, 1, 1);
}

}  // namespace

// The first look, in ".\", returns 0 when there is no definitions folder there or its folder lacks
// a main or current configuration. In that case it creates ".\Current\" and then consults
// SystemInfo.xml. A detected file without a device type ends the run before anything is published.
int CTrovelDefinitions::SelectDevice(std::string& result)
{
    std::string dir, base;
    int hasConfig = 0;
    // Detection is decided anew for every run.
    m_bSystemInfo = false;
    m_strDeviceType.clear();
    if (FindDefinitionsDir(".\\", dir, hasConfig) == 0) {
        std::string xml;
        if (FindSystemInfo(xml)) {
            m_bSystemInfo = true;
            ReadXmlTag(xml, ">Service Host Group Type<", "<Detected>", m_strDeviceType);
            if (m_strDeviceType.empty()) {
                result = kNotSupported;
                return TROVEL_OUTCOME_DEVICE_NOT_SUPPORTED;
            }
        }
    }
    PublishDeviceList();

    // The device check happens only in attended runs that have a device list or a detected device.
    const bool attendedCheck = !m_bUnattended && (FileExists(kDevicesFile) || m_bSystemInfo);
    bool directoryFound = false, directoryCreated = false;
    if (FileExists(kDirectoryFile)) {
        directoryFound = true;
        ReadProfile(kDirectoryFile, "Directory", "Path Directory", base);
        // A base too long for the files below it would only lead to truncated names.
        if (base.empty() || !BaseFolderFits(base))
            return TROVEL_OUTCOME_NO_DIRECTORY_FILE;
        // FindDefinitionsDir only ever sets hasConfig to 1, so it is reset before each look.
        hasConfig = 0;
        const int current = FindDefinitionsDir(base, dir, hasConfig);
        SetDefinitionsDir(dir);
        // 1 means both the main and a current configuration exist, so the definitions are already
        // installed.
        if (current == 1) {
            if (attendedCheck) {
                const int code = CheckDevice(base, dir, result);
                if (code != TROVEL_OUTCOME_COMPLETED)
                    return code;
            }
            return TROVEL_OUTCOME_COMPLETED;
        }
        if (!dir.empty()) {
            if (hasConfig == 1) {
                // A main configuration without a current copy only needs the current copy
                // refreshed; the empty list is passed on as is.
                RefreshCurrent(std::string());
                return TROVEL_OUTCOME_COMPLETED;
            }
            const int code = InstallAndPrepare(*this, base, dir, result);
            if (code != TROVEL_OUTCOME_COMPLETED)
                return code;
        }
    } else {
        base = ".\\";
        directoryCreated = WriteWholeFile(kDirectoryFile, setup_items::kDirectoryIniText);
    }

    // The second look is always in ".\", while `base` stays the folder that Directory.ini named,
    // or ".\" when the file had to be created.
    hasConfig = 0;
    const int current = FindDefinitionsDir(".\\", dir, hasConfig);
    if (current == 1)
        return attendedCheck ? CheckDevice(base, dir, result) : TROVEL_OUTCOME_COMPLETED;
    if (!dir.empty() && hasConfig == 0) {
        const int code = InstallDevice(m_bSystemInfo, base, dir, result);
        if (code != TROVEL_OUTCOME_COMPLETED)
            return code;
        // A declined missing package has removed the configuration: the run stops.
        return PrepareDefinitions(base, result, 1, 1);
    }
    if (dir.empty() && !directoryFound)
        return TROVEL_OUTCOME_NO_DIRECTORY_FILE;
    // A newly created Directory.ini gets ".\" written as its path, so later runs find this same
    // base.
    if (directoryCreated)
        WriteProfileValue(kDirectoryFile, "Directory", "Path Directory", ".\\");
    // Neither refresh flag is set, so the installed definitions are prepared as they stand.
    return PrepareDefinitions(base, result, 0, 0);
}

void CTrovelDefinitionsReader::SetDefinitionsDir(const std::string& dir)
{
    m_strDefDir = dir;
    m_strStatusFile = dir.empty() ? std::string() : dir + "TrovelStatus.ini";
}

bool BaseFolderFits(const std::string& base)
{
    // Room for the longest fixed name the library makes below the base folder.
    static const char kLongestBelow[] = "\\Trovels Package\\Current_Trovels.ini";
    // sizeof counts the terminator, hence the minus one. The suffix is 36 characters, so a base of
    // 223 characters fits and one of 224 is refused.
    return base.size() + sizeof kLongestBelow - 1 < MAX_PATH;
}

// Unlike FindDefinitionsDir, this only reads: it creates no "Current" folder.
bool CTrovelDefinitionsReader::LocateDefinitions()
{
    const std::string base = ReadBaseFolder(kDirectoryFile);
    if (base.empty())
        return false;
    SetDefinitionsDir(FindDefinitionsFolder(base));
    return !m_strDefDir.empty();
}

std::string ReadBaseFolder(const std::string& directoryFile)
{
    if (!FileExists(directoryFile))
        return ".\\";
    // The value is trimmed and gets a trailing backslash, so callers can append names directly.
    std::string base = Trim(ReadProfileValue(directoryFile, "Directory", "Path Directory"));
    if (base.empty() || !BaseFolderFits(base))
        return std::string();
    if (!EndsWith(base, "\\"))
        base += "\\";
    return base;
}

std::string FindDefinitionsFolder(const std::string& base)
{
    std::vector<std::string> folders;
    // Only folders count, and the entry keeps its own case in the returned path.
    for (const FolderEntry& entry : ListFolder(base))
        if (entry.isFolder)
            folders.push_back(entry.name);
    const std::string name = ChooseDefinitionsFolder(folders);
    return name.empty() ? std::string() : base + name + "\\";
}

std::string ChooseDefinitionsFolder(const std::vector<std::string>& entries)
{
    // The order of the wanted names decides, not the order of the entries. For example,
    // {"Current", "TROVEL PACKAGE"} gives "TROVEL PACKAGE".
    for (const char* wanted : {"trovels package", "trovel package", "current"})
        for (const std::string& entry : entries)
            if (ToLower(entry) == wanted)
                return entry;
    return std::string();
}

int CTrovelDefinitions::FindDefinitionsDir(const std::string& base, std::string& dir, int& hasConfig)
{
    const std::string found = FindDefinitionsFolder(base);
    // With no definitions folder, base + "Current\" is created, and an existing folder is not an
    // error. It returns 0 with hasConfig unchanged.
    if (found.empty()) {
        dir = m_strDefDir = base + "Current\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        return 0;
    }
    dir = m_strDefDir = found;
    // A singular main configuration counts only with the singular current copy. A plural one
    // accepts either current name.
    if (FileExists(dir + "Trovel.ini")) {
        hasConfig = 1;
        return FileExists(dir + "Current_Trovel.ini") ? 1 : 0;
    }
    if (FileExists(dir + "Trovels.ini")) {
        hasConfig = 1;
        return FileExists(dir + "Current_Trovels.ini") || FileExists(dir + "Current_Trovel.ini") ? 1 : 0;
    }
    return 0;
}

int CTrovelDefinitionsReader::FindSystemInfo(std::string& path)
{
    return FindSystemInfoFile(path) ? 1 : 0;
}

int CTrovelDefinitionsReader::ReadXmlTag(const std::string& path, const std::string& marker, const std::string& tag,
                                   std::string& value)
{
    // Cleared first, so any failure, including an unreadable file read as empty text, leaves
    // `value` empty. The function returns 1 only for a found, non-empty value.
    value.clear();
    std::string text;
    ReadFileText(path, text);
    return FindTaggedText(text, marker, tag, value) && !value.empty() ? 1 : 0;
}

void CTrovelDefinitions::PublishDeviceList()
{
    std::string device;
    // Without entry "1" in Devices.ini, the registry is left untouched.
    if (!ReadProfile(kDevicesFile, "Device ID", "1", device))
        return;
    CRegistry key;
    // When the key is missing, it is created under its parent and opened again. If that still
    // fails, nothing is published.
    if (!key.Open(HKEY_LOCAL_MACHINE, kTrovelKey)) {
        CRegistry parent;
        if (parent.Open(HKEY_LOCAL_MACHINE, "Software\\Velmora"))
            parent.CreateSubKey("Trovel");
        if (!key.Open(HKEY_LOCAL_MACHINE, kTrovelKey))
            return;
    }
    std::string current;
    key.GetString(current, "CurrentDevice");
    // An empty selection is stored as "0", the value ChooseDevice treats as "no device selected".
    if (current.empty() || current == "0")
        key.SetString("0", "CurrentDevice");
    // Old values are deleted from Device1 upward until the first one missing, so a gap stops the
    // deletion there.
    for (int n = 1; key.DeleteValue("Device" + std::to_string(n)); ++n) {
    }
    // Each consecutive entry n is written as "n (entry)"; for example, entries 1=A and 2=B give
    // Device1 "1 (A)" and Device2 "2 (B)".
    for (int n = 1; ReadProfile(kDevicesFile, "Device ID", std::to_string(n), device); ++n)
        key.SetString(std::to_string(n) + " (" + device + ")", "Device" + std::to_string(n));
}

int CTrovelDefinitions::ChooseDevice(int detected, std::string& id, std::string& name, const std::string& baseDir,
                                     std::string& deviceFile, std::string& result)
{
    // A detected device uses its type as the name and a fixed id, and takes its file from the
    // Devices folder under the base.
    if (detected == 1) {
        name = m_strDeviceType;
        id = "KS";
        deviceFile = baseDir + "\\Devices\\" + m_strDeviceType + ".ini";
        if (FileExists(deviceFile))
            return TROVEL_OUTCOME_COMPLETED;
        result = MissingDeviceFile(deviceFile);
        return TROVEL_OUTCOME_NO_DEVICE_FILE;
    }
    // Without a device list, the outcome depends on whether a main configuration exists. The
    // second text is written as a question about a "Default" device.
    if (!FileExists(kDevicesFile)) {
        if (!MainConfigFile().empty()) {
            result = "Missing or invalid 'SystemInfo.xml' file.";
            return TROVEL_OUTCOME_NO_SYSTEM_INFO;
        }
        result = " Systeminfo.xml is missing or invalid.\n Do you want to use a 'Default' device?";
        return TROVEL_OUTCOME_NO_DEVICE_FILE;
    }
    id.clear();
    CRegistry key;
    if (key.Open(HKEY_LOCAL_MACHINE, kTrovelKey))
        key.GetString(id, "CurrentDevice");
    if (id.empty() || id == "0") {
        result = "No device selected for Trovel.\nSet the registry key "
                 "'hkey_local_machine\\software\\velmora\\Trovel\\CurrentDevice'.";
        return TROVEL_OUTCOME_NO_DEVICE_SELECTED;
    }
    // The id is cut at its first blank unless the blank comes first. For example, "2 (B)", as
    // PublishDeviceList writes it, becomes "2".
    const auto blank = id.find(' ');
    if (blank != std::string::npos && blank != 0)
        id.erase(blank);
    deviceFile.clear();
    // The name is looked up by id under "Device ID", then the file by name under "DEVICE PATH". A
    // missing value in either lookup means the device is not supported.
    if (ReadProfile(kDevicesFile, "Device ID", id, name))
        ReadProfile(kDevicesFile, "DEVICE PATH", name, deviceFile);
    if (name.empty() || deviceFile.empty()) {
        result = kNotSupported;
        return TROVEL_OUTCOME_DEVICE_NOT_SUPPORTED;
    }
    return TROVEL_OUTCOME_COMPLETED;
}

int CTrovelDefinitions::InstallDevice(int detected, const std::string& baseDir, const std::string& dir,
                                      std::string& result)
{
    std::string id, name, deviceFile;
    // The "Default" type skips the device choice and uses the Default device file under the base.
    if (m_strDeviceType == "Default") {
        deviceFile = baseDir + "\\Devices\\Default.ini";
        id = "1";
        name = "Default";
    } else {
        const int code = ChooseDevice(detected, id, name, baseDir, deviceFile, result);
        if (code != TROVEL_OUTCOME_COMPLETED)
            return code;
    }
    std::string region;
    // The region is read before the copy overwrites Trovel.ini, so that an existing installation
    // keeps it.
    ReadProfile(dir + "Trovel.ini", "CONFIGURATION", "Region", region);
    if (!CopyDefinitionFile(deviceFile, dir + "Trovel.ini")) {
        result = MissingDeviceFile(deviceFile);
        return TROVEL_OUTCOME_NO_DEVICE_FILE;
    }
    // The current copy goes into m_strDefDir, which FindDefinitionsDir has set. SetDefinitionsDir
    // then also points the status file at `dir`.
    CopyDefinitionFile(deviceFile, m_strDefDir + "Current_Trovel.ini");
    SetDefinitionsDir(dir);
    // A configuration installed for the first time keeps the device file's own region.
    if (!region.empty())
        WriteRegion(region);
    // The identity goes to both configuration files, overriding what the device file holds.
    WriteDeviceIdentity(name, id);
    return TROVEL_OUTCOME_COMPLETED;
}

int CTrovelDefinitions::CheckDevice(const std::string& baseDir, const std::string& dir, std::string& result)
{
    // The find is case-sensitive, so only a folder path containing "Current" is checked.
    if (dir.find("Current") == std::string::npos)
        return TROVEL_OUTCOME_COMPLETED;
    std::string id, name, deviceFile;
    int code = ChooseDevice(m_bSystemInfo, id, name, baseDir, deviceFile, result);
    if (code != TROVEL_OUTCOME_COMPLETED)
        return code;

    std::string currentId, currentName;
    // A current configuration without a Device ID first gets the chosen identity, so only a
    // missing name can still fail below.
    if (!ReadProfile(CurrentConfigFile(), "CONFIGURATION", "Device ID", currentId))
        WriteDeviceIdentity(name, id);
    ReadProfile(CurrentConfigFile(), "CONFIGURATION", "Device ID", currentId);
    ReadProfile(CurrentConfigFile(), "CONFIGURATION", "DEVICE Name", currentName);
    if (currentId.empty() || currentName.empty()) {
        result = kNoDeviceIdentity;
        return TROVEL_OUTCOME_NO_DEVICE_IDENTITY;
    }

    if (name != currentName) {
        if (AskUser("The default device was changed to " + name + ". \n Do you want to continue?",
                    MB_YESNO | MB_ICONQUESTION, false, true) != IDYES)
            return TROVEL_OUTCOME_STOPPED_BY_USER;
        // The current copy is deleted before reinstalling, so that the install writes a new one.
        DeleteFileA((m_strDefDir + "Current_Trovel.ini").c_str());
        code = InstallAndPrepare(*this, baseDir, dir, result);
        if (code != TROVEL_OUTCOME_COMPLETED)
            return code;
    } else {
        int found = 1;
        const std::string current = CurrentConfigFile();
        // The "version" keys of the "Device Version" section are compared. `found` is not
        // consulted afterwards.
        if (IsNewer(deviceFile, current, "Device Version", found)) {
            if (AskUser(kDefinitionsUpdateQuestion, MB_YESNO | MB_ICONEXCLAMATION, false, true) == IDYES) {
                std::string region;
                // The region of the current configuration survives both copies, which would
                // otherwise replace it with the device file's.
                ReadProfile(current, "CONFIGURATION", "Region", region);
                CopyDefinitionFile(deviceFile, MainConfigFile());
                CopyDefinitionFile(deviceFile, current);
                if (!region.empty())
                    WriteRegion(region);
                code = PrepareDefinitions(baseDir, result, 1, 1);
                if (code != TROVEL_OUTCOME_COMPLETED)
                    return code;
                WriteDeviceIdentity(name, id);
                return TROVEL_OUTCOME_COMPLETED;
            }
            m_nDeviceChanged = 100;
        }
        // A declined missing package stops the run here as it does everywhere else.
        code = PrepareDefinitions(baseDir, result, 0, 0);
        if (code != TROVEL_OUTCOME_COMPLETED)
            return code;
    }
    // The identity is written again if the Device ID is still missing after preparing.
    if (!ReadProfile(CurrentConfigFile(), "CONFIGURATION", "Device ID", currentId))
        WriteDeviceIdentity(name, id);
    return TROVEL_OUTCOME_COMPLETED;
}

int CTrovelDefinitionsReader::GetMachineId(const std::string& configFile, std::string& id)
{
    id.clear();
    std::string value;
    // An empty "Computer Name" ends the lookup with 0.
    if (!ReadProfile(configFile, "CONFIGURATION", "Computer Name", value))
        return 0;
    bool any = false;
    if (value == "1") {
        id = ComputerName();
        any = true;
    }

    // Later sources override earlier ones, in this order: computer name, registry, user-defined
    // value, SystemInfo serial number. Only the exact value "NULL" turns a source off, so an
    // absent key, which reads as empty, counts as on.
    ReadProfile(configFile, "CONFIGURATION", "Registry Field", value);
    if (value != "NULL") {
        any = true;
        id = ReadRegistryValuePath(value);
        // When the configured path contains one particular machine-id path and reads empty, one
        // other fixed registry path is tried before falling back to the computer name.
        if (id.empty() && ToLower(value).find("aldera400\\machine\\id") != std::string::npos)
            id = ReadRegistryValuePath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Morvane\\Projects\\Tessaro400V\\MACHINE\\Id");
        if (id.empty())
            id = ComputerName();
    }

    ReadProfile(configFile, "CONFIGURATION", "User Defined", value);
    if (value != "NULL") {
        any = true;
        id = value;
    }

    ReadProfile(configFile, "CONFIGURATION", "Systeminfo", value);
    if (value != "NULL") {
        any = true;
        std::string xml;
        // The id is cleared first, so a missing file or serial number falls back to the computer
        // name below.
        id.clear();
        if (FindSystemInfo(xml))
            ReadXmlTag(xml, ">Device Serial Number<", "<Detected>", id);
    }

    // 0 is returned when every source is "NULL", even though "Computer Name" was set.
    if (!any)
        return 0;
    // An empty id, or one with a character unfit for a file name, becomes the computer name. For
    // example, "AB/12" is replaced.
    if (id.empty() || id.find_first_of("/\\|?:'<>*") != std::string::npos)
        id = ComputerName();
    return 1;
}
