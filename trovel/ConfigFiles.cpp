// The main and current configuration files: finding them, reading them through the
// profile-string calls, and keeping the two copies in step.
#include <cstdlib>

#include "Definitions.h"
#include "FileTree.h"
#include "Profile.h"
#include "Text.h"

namespace {

// A value the run keeps in a configuration file; one that cannot be written is logged,
// since later reads then see the old one. A file that does not exist is not written.
void WriteConfigKey(CTrovelDefinitions& definitions, const std::string& file, const char* key,
                    const std::string& value)
{
    // Nothing is written when `file` is empty, which is what FirstExisting returns when neither
    // name exists. A failed write goes to the log as a marked line.
    if (!file.empty() && !WriteProfileValue(file, "CONFIGURATION", key, value))
        definitions.WriteLog("Could not write \"" + std::string(key) + "\" to '" + file + "'.", false);
}

// `folder` must already end with a backslash, because the names are appended directly. The first
// name wins when both files exist, and the result is empty when neither does.
std::string FirstExisting(const std::string& folder, const char* first, const char* second)
{
    if (FileExists(folder + first))
        return folder + first;
    if (FileExists(folder + second))
        return folder + second;
    return std::string();
}

}  // namespace

std::string CTrovelDefinitionsReader::CurrentConfigFile()
{
    return FirstExisting(m_strDefDir, "Current_Trovel.ini", "Current_Trovels.ini");
}

std::string CTrovelDefinitionsReader::MainConfigFile()
{
    return FirstExisting(m_strDefDir, "Trovel.ini", "Trovels.ini");
}

// The return value cannot tell a missing key from a key whose value is empty: both give 0.
int CTrovelDefinitionsReader::ReadProfile(const std::string& file, const std::string& section, const std::string& key,
                                    std::string& value, DWORD size)
{
    value = ReadProfileValue(file, section, key, size);
    return value.empty() ? 0 : 1;
}

// The path comes back as stored unless it holds the %SYSTEMDRIVE% token. Only in that case is the
// expanded path written back.
std::string CTrovelDefinitions::ResolveLocalDirectory(const std::string& configFile)
{
    std::string local;
    ReadProfile(configFile, "CONFIGURATION", "Local Directory", local);
    if (local.find("%SYSTEMDRIVE%") == std::string::npos)
        return local;
    char drive[1001] = "";
    // GetEnvironmentVariableA returns 0 when the variable is unset, and a length of 1001 or more
    // when it does not fit. In both cases the drive is taken as empty.
    const DWORD length = GetEnvironmentVariableA("SYSTEMDRIVE", drive, sizeof drive);
    std::string value = length < sizeof drive ? drive : "";
    // Only the part before the first backslash is kept. For example, SYSTEMDRIVE "C:\" becomes
    // "C:", so "%SYSTEMDRIVE%\Trovel" expands to "C:\Trovel" with no doubled backslash.
    const auto slash = value.find('\\');
    if (slash != std::string::npos)
        value.erase(slash);
    local = ReplaceAll(local, "%SYSTEMDRIVE%", value);
    // Later reads see the expanded path.
    WriteConfigKey(*this, configFile, "Local Directory", local);
    return local;
}

// `found` is set only when fileB is missing. A missing fileA gives 0 and leaves `found` unchanged.
int CTrovelDefinitionsReader::IsNewer(const std::string& fileA, const std::string& fileB, const std::string& section,
                                int& found)
{
    if (!FileExists(fileB)) {
        found = 0;
        return 0;
    }
    if (!FileExists(fileA))
        return 0;
    std::string a, b;
    // The buffer has five characters, so only a short version string is read. A missing version
    // reads as 0 through atoi; for example, "12" against "9" gives 1.
    ReadProfile(fileA, section, "version", a, 5);
    ReadProfile(fileB, section, "version", b, 5);
    return std::atoi(a.c_str()) > std::atoi(b.c_str()) ? 1 : 0;
}

int CTrovelDefinitions::CopyDefinitionFile(const std::string& source, const std::string& target)
{
    // An existing target is overwritten, because the third argument is FALSE.
    const BOOL copied = CopyFileA(source.c_str(), target.c_str(), FALSE);
    // The target's attributes are reset even when the copy failed. A read-only source therefore
    // still leaves a copy that later profile writes can change.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return copied ? 1 : 0;
}

void CTrovelDefinitions::WriteDeviceIdentity(const std::string& name, const std::string& id)
{
    // Both file names are looked up again at each call. A file that does not exist yet is skipped
    // by WriteConfigKey.
    for (const std::string& file : {MainConfigFile(), CurrentConfigFile()}) {
        WriteConfigKey(*this, file, "Device ID", id);
        WriteConfigKey(*this, file, "DEVICE Name", name);
    }
}

void CTrovelDefinitions::WriteRegion(const std::string& region)
{
    WriteConfigKey(*this, MainConfigFile(), "Region", region);
    WriteConfigKey(*this, CurrentConfigFile(), "Region", region);
}
