#pragma once
// The installation report file (Corvidadata.ini) as the workstation's profile reader sees
// it: sections and key=value lines, names matched without regard to case, values trimmed
// of blanks and of one pair of surrounding quotes, at most 3999 bytes each.
#include <string>
#include <utility>
#include <vector>

namespace inbox {

struct ReportFileContent {
    bool readable = false;
    std::string problem;  // why it is not a report file, when !readable
    std::string version;  // "INIVersion" of section "Version"
    // Every catalogue key in file order with the raw stored value (8-bit, 0xA5 line
    // breaks); "" for a key the file lacks.
    std::vector<std::pair<std::string, std::string>> values;
};

ReportFileContent ReadReportFile(const std::string& bytes);

// The value of one key as the profile reader returns it ("" when absent).
std::string ProfileValue(const std::string& bytes, const std::string& section, const std::string& key);

}  // namespace inbox
