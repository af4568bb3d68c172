// Placeholders in the Directory field of FILES entries, replaced with this workstation's
// folders just before an entry is gathered.
#include "Gather.h"

#include "Fields.h"
#include "FileTree.h"
#include "Registry.h"
#include "Text.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

const char kServicePlatformKey[] = "SOFTWARE\\Dastrel\\Kestrin";

std::string EnvironmentValue(const char* name)
{
    char buffer[1001] = {};
    const DWORD length = GetEnvironmentVariableA(name, buffer, 1000);
    // A value too long for the buffer is not read at all; it counts as not set.
    return length < 1000 ? std::string(buffer, length) : std::string();
}

}  // namespace

bool CTrovelGatherer::LoadServicePlatformPaths()
{
    CRegistry key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kServicePlatformKey))
        return false;
    std::string client, host;
    key.GetString(client, "ServiceClientInstallDir");
    key.GetString(host, "ServiceHostInstallDir");
    key.Close();
    m_strServiceHostDir = host;
    m_strServiceClientDir = client;
    return true;
}

bool CTrovelGatherer::LoadEnvironmentPaths()
{
    m_strTempDir = EnvironmentValue("TEMP");
    m_strSystemDrive = EnvironmentValue("SYSTEMDRIVE");
    const auto slash = m_strSystemDrive.find('\\');
    if (slash != std::string::npos && slash > 0)
        m_strSystemDrive.erase(slash);
    return true;
}

std::optional<CTrovelGatherer::FilesEntry> CTrovelGatherer::ResolvePathVariables(const TrovelFilesEntry& entry)
{
    FilesEntry resolved = ParseFilesEntry(entry);
    std::string& directory = resolved.directory;

    struct Placeholder {
        const char* text;
        std::string* cached;                            // nullptr: read anew at every use
        bool (CTrovelGatherer::*load)();
    };
    const Placeholder placeholders[] = {
        {"%SHOST%", &m_strServiceHostDir, &CTrovelGatherer::LoadServicePlatformPaths},
        {"%KESTRINCLIENT%", &m_strServiceClientDir, &CTrovelGatherer::LoadServicePlatformPaths},
        {"%SYSTEMDRIVE%", &m_strSystemDrive, &CTrovelGatherer::LoadEnvironmentPaths},
        {"%TEMP%", &m_strTempDir, &CTrovelGatherer::LoadEnvironmentPaths},
        {"%CURRENTDIR%", nullptr, nullptr},
    };
    for (const Placeholder& placeholder : placeholders) {
        if (directory.find(placeholder.text) == std::string::npos)
            continue;
        std::string value;
        if (placeholder.cached != nullptr) {
            // An empty member has not been loaded yet; a loader that cannot reach its
            // source drops the entry.
            if (placeholder.cached->empty() && !(this->*placeholder.load)())
                return std::nullopt;
            value = *placeholder.cached;
        } else {
            value = CurrentFolder();
        }
        directory = ReplaceAll(directory, placeholder.text, value);
    }
    return resolved;
}
