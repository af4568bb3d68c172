/*
 * Wraps one registry key held by an owning handle. Open must succeed before any value call, and
 * every value call returns false while no key is open. Reads ask the system for the value's type
 * and byte size first, then read into a buffer sized from that answer.
 */
#include "Registry.h"

#include <vector>

bool CRegistry::Open(HKEY root, const std::string& subKey)
{
    // A key left open by an earlier Open is released rather than leaked.
    Close();
    if (root == nullptr)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    // The handle is stored only after success. Close already ran above, so a failed Open leaves no
    // key behind.
    m_hKey.reset(key);
    return true;
}

void CRegistry::Close()
{
    m_hKey.reset();
}

bool CRegistry::GetString(std::string& value, const std::string& name)
{
    value.clear();
    if (!m_hKey)
        return false;
    DWORD type = 0, size = 0;
    // The call with a null buffer only reports type and size, so a value of another type is
    // rejected before anything is read.
    if (RegQueryValueExA(m_hKey.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // One zero past the reported size ends a REG_SZ stored without a terminator, as SetString
    // writes it. For example, "abc" stored as 3 bytes gets a 4-byte buffer.
    std::vector<char> buffer(size + 1, '\0');
    // If the value grew between the two queries, this call fails for lack of room and the method
    // returns false.
    if (RegQueryValueExA(m_hKey.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    value.assign(buffer.data());  // up to the first zero character
    return true;
}

bool CRegistry::SetString(const std::string& value, const std::string& name)
{
    if (!m_hKey)
        return false;
    // The length is value.size(), so no terminating zero is stored.
    return RegSetValueExA(m_hKey.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

bool CRegistry::GetDword(DWORD& value, const std::string& name)
{
    if (!m_hKey)
        return false;
    DWORD type = 0, size = 0;
    // Only a 4-byte REG_DWORD passes, so a value of any other size leaves the output as it was.
    if (RegQueryValueExA(m_hKey.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(DWORD))
        return false;
    DWORD number = 0;
    if (RegQueryValueExA(m_hKey.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number),
                         &size) != ERROR_SUCCESS || type != REG_DWORD)
        return false;
    value = number;
    return true;
}

bool CRegistry::DeleteValue(const std::string& name)
{
    if (!m_hKey)
        return false;
    return RegDeleteValueA(m_hKey.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CRegistry::CreateSubKey(const std::string& name)
{
    if (!m_hKey)
        return false;
    HKEY created = nullptr;
    // RegCreateKeyEx also opens a subkey that already exists, and both cases report success.
    if (RegCreateKeyExA(m_hKey.get(), name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &created,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const RegistryKey made(created);  // only made here, not used
    return true;
}
