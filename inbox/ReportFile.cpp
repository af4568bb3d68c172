/*
 * Reads an installation report file the way the workstation's profile reader would. ParseProfile
 * splits the bytes into lines, tracks the current section and keeps the first value of each
 * lower-cased section and key, and Lookup fetches one value without regard to case. ReadReportFile
 * refuses input that is too large or holds a NUL byte, requires at least one catalogue section,
 * then fills one value per catalogue entry in catalogue order, with "" where the file lacks the
 * key. ProfileValue runs the same parse for a single key.
 */
#include "ReportFile.h"

#include "ReportFields.h"
#include "Text.h"

#include <map>

namespace inbox {

namespace {

const std::size_t kMaxReportBytes = 1 << 20;  // a real report is a few kilobytes
const std::size_t kValueLimit = 3999;         // the loader's 4000-byte buffer

// The profile reader trims blanks and tabs only.
std::string TrimBlanks(const std::string& text)
{
    return Trim(text, " \t");
}

// section (lower) -> key (lower) -> value, the first occurrence of each winning.
using Profile = std::map<std::string, std::map<std::string, std::string>>;

Profile ParseProfile(const std::string& bytes)
{
    Profile profile;
    std::map<std::string, std::string>* section = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A line ends at CR or LF, so a CRLF pair leaves an empty line between the two characters,
        // which the empty check below skips.
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = TrimBlanks(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::string::size_type close = line.find(']');
            // Without a closing bracket the rest of the line is the name, so "[Version" names
            // section "version". A repeated header returns to the same map through operator[], so
            // its lines add only keys not seen yet.
            std::string name = AsciiLower(TrimBlanks(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            section = &profile[name];
            continue;
        }
        std::string::size_type equals = line.find('=');
        // Lines before any section header, and lines without '=', are ignored.
        if (section == nullptr || equals == std::string::npos)
            continue;
        std::string key = AsciiLower(TrimBlanks(line.substr(0, equals)));
        std::string value = TrimBlanks(line.substr(equals + 1));
        // Only a matching pair is stripped: "abc" in double quotes becomes abc, while a value
        // opened with a double quote and closed with a single one is kept whole, as is a lone
        // quote of size 1.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() > kValueLimit)
            value.resize(kValueLimit);
        // emplace leaves an existing key alone, so the first occurrence in a section wins.
        section->emplace(key, value);
    }
    return profile;
}

std::string Lookup(const Profile& profile, const std::string& section, const std::string& key)
{
    auto s = profile.find(AsciiLower(section));
    if (s == profile.end())
        return std::string();
    auto k = s->second.find(AsciiLower(key));
    return k == s->second.end() ? std::string() : k->second;
}

}  // namespace

std::string ProfileValue(const std::string& bytes, const std::string& section, const std::string& key)
{
    return Lookup(ParseProfile(bytes), section, key);
}

ReportFileContent ReadReportFile(const std::string& bytes)
{
    ReportFileContent content;
    if (bytes.size() > kMaxReportBytes) {
        content.problem = "the report file is larger than a report can be";
        return content;
    }
    if (bytes.find('\0') != std::string::npos) {
        content.problem = "the report file is not text";
        return content;
    }
    Profile profile = ParseProfile(bytes);
    bool anyGroup = false;
    for (std::size_t i = 0; i < ReportFieldDefs().size(); ++i)
        anyGroup = anyGroup || profile.count(AsciiLower(ReportFieldDefs()[i].group)) != 0;
    if (!anyGroup) {
        content.problem = "the report file holds none of the report's sections";
        return content;
    }
    content.readable = true;
    content.version = Lookup(profile, "Version", "INIVersion");
    for (std::size_t i = 0; i < ReportFieldDefs().size(); ++i) {
        const ReportFieldDef& def = ReportFieldDefs()[i];
        content.values.emplace_back(def.key, Lookup(profile, def.group, def.key));
    }
    return content;
}

}  // namespace inbox
