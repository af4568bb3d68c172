/*
 * Turns registry locations written as text into root handles, key paths and value names, and reads
 * a string value through CRegistry. Root matching lowercases both sides, so a long root name
 * matches in any case. The value name is always the text after the last backslash, so it never
 * holds a backslash itself.
 */
#include "RegistryReference.h"

#include "Registry.h"
#include "Text.h"

namespace {

// FindRegistryRoot compares only longName. shortName is carried in each row.
const RegistryRootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", "HKU", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
};

// Key path and value name on either side of the last backslash.
bool SplitAtValueName(const std::string& text, std::string& keyPath, std::string& valueName)
{
    // For example, "SOFTWARE\Vendor\Value" splits into "SOFTWARE\Vendor" and "Value". A trailing
    // backslash gives an empty value name.
    const std::string::size_type slash = text.find_last_of('\\');
    if (slash == std::string::npos)
        return false;
    keyPath = text.substr(0, slash);
    valueName = text.substr(slash + 1);
    return true;
}

}  // namespace

const RegistryRootName* FindRegistryRoot(const std::string& path)
{
    const std::string lower = ToLower(path);
    for (const RegistryRootName& root : kRoots) {
        const std::string name = ToLower(root.longName);
        // "HKEY_USERSX\..." names no root: a longer first part is another name.
        if (StartsWith(lower, name) && (lower.size() == name.size() || lower[name.size()] == '\\'))
            return &root;
    }
    return nullptr;
}

bool ParseRegistryValuePath(const std::string& text, RegistryValuePath& out)
{
    // Resetting first means a false result never leaves parts of an earlier parse in `out`.
    out = RegistryValuePath();
    const RegistryRootName* root = FindRegistryRoot(text);
    const std::string::size_type rootLength = root ? std::string(root->longName).size() : 0;
    // Text that is exactly a root name, such as "HKEY_USERS", has nothing after it. This check
    // also keeps the substr below within range.
    if (root == nullptr || text.size() <= rootLength)
        return false;
    // For "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Value", rootLength is 18 and the remainder is
    // "SOFTWARE\Vendor\Value". "HKEY_CURRENT_USER\Value" leaves "Value", which has no backslash,
    // so it fails.
    if (!SplitAtValueName(text.substr(rootLength + 1), out.keyPath, out.valueName)) {
        out.keyPath.clear();
        return false;
    }
    out.root = root->handle;
    return true;
}

std::string ReadRegistryValuePath(const std::string& text)
{
    RegistryValuePath path;
    std::string value;
    CRegistry key;
    // Open asks for read and write access, so a key that only allows reading yields an empty
    // result.
    if (ParseRegistryValuePath(text, path) && key.Open(path.root, path.keyPath))
        key.GetString(value, path.valueName);
    return value;
}

bool ParseRegistryReference(const std::string& reference, bool forWriting, std::string& keyPath,
                            std::string& valueName)
{
    static const char* const kReadPrefixes[] = {"Registry:HKLM\\", "HKEY_LOCAL_MACHINE\\", "HKLM\\"};
    static const char* const kWritePrefixes[] = {"HKLM\\", "HKEY_LOCAL_MACHINE\\"};
    // The split comes before prefix removal. "HKLM\Value" gives the key path "HKLM", which matches
    // no prefix because each prefix ends in a backslash.
    if (!SplitAtValueName(reference, keyPath, valueName))
        return false;
    if (forWriting) {
        for (const char* prefix : kWritePrefixes)
            if (StartsWith(keyPath, prefix)) {
                keyPath.erase(0, std::string(prefix).size());
                break;
            }
    } else {
        // Only the first matching prefix is removed. "Registry:HKLM\SOFTWARE\Vendor" becomes
        // "SOFTWARE\Vendor" when reading, but keeps its prefix when writing.
        for (const char* prefix : kReadPrefixes)
            if (StartsWith(keyPath, prefix)) {
                keyPath.erase(0, std::string(prefix).size());
                break;
            }
    }
    // A key path without any prefix is not an error: it is returned as written.
    return true;
}
