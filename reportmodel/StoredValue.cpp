#include "StoredValue.h"

#include <cstdlib>

const char kLineBreakByte = static_cast<char>(0xA5);

std::string EncodeLineBreaks(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            out += kLineBreakByte;
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string DecodeLineBreaks(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == kLineBreakByte)
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

int ParseAnswer(const std::string& text)
{
    if (text.empty())
        return -1;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

namespace {

// The profile reader drops leading blanks, so a list left on its placeholder comes back
// as "Select ..."; it must stay the placeholder, or an unchosen list would count as filled.
std::string RestorePlaceholder(const ReportFieldDef& field, std::string value)
{
    const std::string placeholder = kSelectPlaceholder;
    if (field.kind == FieldKind::Choice && value == placeholder.substr(1))
        return placeholder;
    return value;
}

}  // namespace

std::string LoadTextValue(const ReportFieldDef& field, const std::string& raw)
{
    return FitToCapacity(field, RestorePlaceholder(field, DecodeLineBreaks(raw)));
}
