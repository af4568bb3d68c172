/*
 * Wraps the system's private-profile calls so callers pass std::string arguments. Each function
 * refuses an empty path before any system call. Reads return empty text instead of failing, and
 * writes report the system's result as a bool.
 */
#include "Profile.h"

#include <windows.h>

#include <vector>

std::string ReadProfileValue(const std::string& file, const std::string& section, const std::string& key,
                             unsigned long size)
{
    if (file.empty() || size == 0)
        return std::string();
    // One zero more than the system is told about: with the default size of 4000 the buffer holds
    // 4001 characters, and the longest value returned is 3999.
    std::vector<char> buffer(size + 1, '\0');
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), size, file.c_str());
    return buffer.data();
}

bool HasProfileKey(const std::string& file, const std::string& section, const std::string& key)
{
    if (file.empty())
        return false;
    // A default that no file of ours holds as a value.
    const char absent[] = "\x01" "absent";
    char buffer[16];
    // A missing key yields the sentinel, which fits the 16-character buffer. A present key's
    // value, cut to 15 characters when longer, compares unequal to it.
    GetPrivateProfileStringA(section.c_str(), key.c_str(), absent, buffer, sizeof buffer, file.c_str());
    return std::string(buffer) != absent;
}

bool WriteProfileValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value)
{
    return !file.empty() &&
           WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key)
{
    // A null value pointer makes the system delete the key instead of writing it.
    return !file.empty() && WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str()) != FALSE;
}

bool FlushProfileWrites(const std::string& file)
{
    // All-null section, key and value tell the system to flush its cached writes for this file.
    return !file.empty() && WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()) != FALSE;
}

std::string NumberedKey(int index, const std::string& name)
{
    // For example, NumberedKey(0, "Filenum") gives "0)Filenum".
    return std::to_string(index) + ")" + name;
}
