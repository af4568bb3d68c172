#pragma once
// INI files ("profiles") read and written through the system's profile calls: the one
// reader of the configuration, definitions, status and report files of both programs.
#include <string>

// One value, read into a buffer of `size` characters as the system reads it (a longer
// value is cut to `size` - 1 characters). Empty for a missing file, section or key, for
// an empty value and for an empty path (which is never handed to the system: it would
// name a file in the Windows folder).
std::string ReadProfileValue(const std::string& file, const std::string& section, const std::string& key,
                             unsigned long size = 4000);

// True when the file holds the key, even with an empty value.
bool HasProfileKey(const std::string& file, const std::string& section, const std::string& key);

// Writes one value; false when the path is empty or the system could not write it.
bool WriteProfileValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value);

// Removes one key; false as WriteProfileValue.
bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key);

// Hands the system's cached writes of the file to the file system (before the file is
// moved or copied); false as WriteProfileValue.
bool FlushProfileWrites(const std::string& file);

// The numbered keys of the package and status lists: "3)Name" for 3 and "Name".
std::string NumberedKey(int index, const std::string& name);
