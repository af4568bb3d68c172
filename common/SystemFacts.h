#pragma once
// Facts of this workstation that both programs read: the computer's name and where the
// service platform keeps its SystemInfo.xml.
#include <string>

// The computer's name; empty when it cannot be read.
std::string ComputerName();

// The SystemInfo.xml path that a "Path" value points to: the folder before the first
// entry holding "kestrin" (any case), as the value writes it, followed by
// "\Kestrin\Logs\SystemInfo.xml". Empty when no entry holds "kestrin" or nothing comes
// before it in its entry (a path on the current drive's root is no platform folder).
std::string SystemInfoPathFromPathVariable(const std::string& pathValue);

// The same for this process's "Path" (read up to 2000 characters; a longer one names no
// platform). `path` is the path produced, or empty; true when a file exists there.
bool FindSystemInfoFile(std::string& path);
