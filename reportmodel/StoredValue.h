#pragma once
// The report file's value encodings: line breaks stored as the single byte 0xA5, answers
// as C-style decimal numbers.
#include "ReportFields.h"

#include <string>

extern const char kLineBreakByte;  // 0xA5

// CR LF for every 0xA5 (decode), and every CR LF pair as 0xA5 (encode).
std::string EncodeLineBreaks(const std::string& value);
std::string DecodeLineBreaks(const std::string& value);

// An answer as read back: empty gives -1 (not answered); otherwise the sign and leading
// digits as a C conversion reads them (no digits gives 0).
int ParseAnswer(const std::string& text);

// A text field's value as the report program loads it from what the profile reader
// returned: line breaks decoded, a placeholder stripped of its leading blank by the
// reader restored, cut to the field's capacity.
std::string LoadTextValue(const ReportFieldDef& field, const std::string& raw);
