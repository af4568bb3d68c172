#pragma once
// Small text helpers of the inbox: the workstation writes its 8-bit code page, the store
// and every screen hold UTF-8.
#include <cstddef>
#include <string>
#include <vector>

namespace inbox {

bool IsValidUtf8(const std::string& text);
// Windows-1252 bytes as UTF-8 (the five unassigned bytes become U+FFFD).
std::string Cp1252ToUtf8(const std::string& text);
// A name as received: kept when it is UTF-8 already, else read as Windows-1252.
std::string NameToUtf8(const std::string& name);
// Lower-case hex of bytes, and the SHA-256 of bytes in that form.
std::string ToHex(const unsigned char* data, std::size_t size);
std::string Sha256Hex(const std::string& bytes);
// `text` without the `blanks` at either end.
std::string Trim(const std::string& text, const char* blanks = " \t\r\n");
std::string AsciiLower(std::string text);
// The blank-separated words of a text.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace inbox
