/*
 * Reads the description text the collector writes into a structured Description. The bytes are
 * converted from Windows-1252 to UTF-8, then split into lines. The first line is the version.
 * Labelled lines are read up to a line exactly "Subject:". The subject body runs up to a line
 * exactly "Problem Description:", and the problem body runs to the end.
 */
#include "DescriptionText.h"

#include "Text.h"


namespace inbox {

namespace {

// CR is dropped only when LF follows it; a lone CR stays in the line. A final newline adds no
// empty line, so "a\r\nb\n" gives ["a", "b"].
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string JoinTrimmed(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < lines.size(); ++i) {
        if (i > from)
            out += '\n';
        out += lines[i];
    }
    return Trim(out);
}

}  // namespace

Description ParseDescription(const std::string& bytes)
{
    Description d;
    d.present = true;
    const std::string text = Cp1252ToUtf8(bytes);
    d.raw = text;
    std::vector<std::string> lines = SplitLines(text);
    if (!lines.empty())
        d.version = Trim(lines[0]);

    struct Label {
        const char* text;
        std::string* target;
    };
    std::string addresses;
    const Label labels[] = {{"Collection Date:", &d.collectionDate}, {"IP Address:", &addresses},
                            {"Product:", &d.product},               {"Computer Name:", &d.computerName},
                            {"Region:", &d.region}};
    std::size_t subjectAt = lines.size(), problemAt = lines.size();
    // Labels are matched only before the Subject heading. A label that appears twice keeps its
    // later value.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (subjectAt == lines.size() && line == "Subject:") {
            subjectAt = i;
            continue;
        }
        // The Problem heading counts only after Subject, so without Subject the problem text stays
        // empty.
        if (subjectAt != lines.size() && line == "Problem Description:") {
            problemAt = i;
            break;
        }
        if (subjectAt != lines.size())
            continue;
        for (const Label& label : labels)
            if (StartsWith(line, label.text))
                *label.target = Trim(line.substr(std::string(label.text).size()));
    }
    d.ipAddresses = SplitWords(addresses);
    // Each heading is followed by a line of dashes.
    auto bodyStart = [&](std::size_t heading) {
        std::size_t start = heading + 1;
        if (start < lines.size() && !lines[start].empty() && lines[start].find_first_not_of('-') == std::string::npos)
            ++start;
        return start;
    };
    if (subjectAt != lines.size())
        d.subject = JoinTrimmed(lines, bodyStart(subjectAt), problemAt);
    if (problemAt != lines.size())
        d.problem = JoinTrimmed(lines, bodyStart(problemAt), lines.size());
    return d;
}

}  // namespace inbox
