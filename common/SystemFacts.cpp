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
    // Found without regard to case, kept in the case the value has: the folder is named as
    // it was installed, whatever the file system makes of case.
    const std::string::size_type at = ToLower(pathValue).find("kestrin");
    if (at == std::string::npos)
        return std::string();
    const std::string::size_type semicolon = at == 0 ? std::string::npos : pathValue.rfind(';', at - 1);
    const std::string::size_type begin = semicolon == std::string::npos ? 0 : semicolon + 1;
    std::string folder = pathValue.substr(begin, at - begin);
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
