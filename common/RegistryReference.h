#pragma once
// Registry locations written as text, in the two forms the configuration files use:
// - a value path with its root: "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Value" (the collector's
//   definitions; any of the five roots, its long name in any case);
// - a registry reference under HKEY_LOCAL_MACHINE (the report program's Corvida.ini): an
//   optional prefix, the key path, a backslash and the value name.
#include <windows.h>

#include <string>

struct RegistryRootName {
    const char* longName;   // "HKEY_LOCAL_MACHINE"
    const char* shortName;  // "HKLM"
    HKEY handle;
};

// The root a path starts with, by its long name in any case, followed by a backslash or
// by nothing; nullptr for any other start.
const RegistryRootName* FindRegistryRoot(const std::string& path);

// A value path split into root, key path and value name (the text after the last
// backslash). False without a known root or without a backslash after the key path.
struct RegistryValuePath {
    HKEY root = nullptr;
    std::string keyPath;
    std::string valueName;
};
bool ParseRegistryValuePath(const std::string& text, RegistryValuePath& out);

// The string value a value path names; empty when it is malformed or cannot be read.
std::string ReadRegistryValuePath(const std::string& text);

// Splits a registry reference into key path and value name. Reading accepts the
// prefixes "Registry:HKLM\", "HKEY_LOCAL_MACHINE\", "HKLM\"; writing only the last two.
// False when the reference has no backslash.
bool ParseRegistryReference(const std::string& reference, bool forWriting, std::string& keyPath,
                            std::string& valueName);
