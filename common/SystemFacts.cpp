#include "SystemFacts.h"

#include "FileTree.h"
#include "Text.h"

#include <windows.h>

std::string ComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

std::string SystemInfoPathFromPathVariable(const std::string& pathValue)
{
    // Both programs name the folder in lower case (the file system ignores case); an entry
    // with nothing before the platform's folder names no folder at all.
    const std::string lower = ToLower(pathValue);
    const std::string::size_type at = lower.find("kestrin");
    if (at == std::string::npos)
        return std::string();
    const std::string::size_type semicolon = at == 0 ? std::string::npos : lower.rfind(';', at - 1);
    const std::string::size_type begin = semicolon == std::string::npos ? 0 : semicolon + 1;
    std::string folder = lower.substr(begin, at - begin);
    if (!folder.empty())
        folder.pop_back();  // the backslash before the platform's folder
    if (folder.empty())
        return std::string();
    return folder + "\\Kestrin\\Logs\\SystemInfo.xml";
}

bool FindSystemInfoFile(std::string& path)
{
    path.clear();
    char buffer[2001] = "";
    const DWORD length = GetEnvironmentVariableA("Path", buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return false;
    path = SystemInfoPathFromPathVariable(buffer);
    return !path.empty() && FileExists(path);
}
