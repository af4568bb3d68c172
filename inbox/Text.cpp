/*
 * Converts text received from the workstation to UTF-8 and supplies small string helpers.
 * NameToUtf8 tests the bytes with IsValidUtf8 and falls back to Cp1252ToUtf8 only when that test
 * fails. Cp1252ToUtf8 encodes each byte through AppendUtf8, and Sha256Hex renders its OpenSSL
 * digest through ToHex.
 */
#include "Text.h"

#include <openssl/evp.h>

#include <sstream>

namespace inbox {

bool IsValidUtf8(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    // Each lead byte selects the sequence length and the smallest code point that length may
    // carry; for example C0 80 decodes to 0, below the minimum 0x80, so it is rejected as
    // overlong.
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        std::size_t len;
        unsigned min;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text makes the whole text invalid.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace {

// Only one to three bytes are written, which is enough because every caller passes a value below
// 0x10000: a byte, an entry of the 16-bit table, or U+FFFD.
void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// 0x80..0x9F of Windows-1252; 0 where the code page assigns nothing.
const unsigned short kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

}  // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Bytes from 0xA0 up keep their own value as the code point; 0xE9 becomes U+00E9 and is
    // written as C3 A9.
    for (unsigned char c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string NameToUtf8(const std::string& name)
{
    // A Windows-1252 name whose bytes happen to form valid UTF-8 is kept as it is.
    return IsValidUtf8(name) ? name : Cp1252ToUtf8(name);
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // `length` receives the digest size, 32 bytes for SHA-256, so the result has 64 hex
    // characters.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return ToHex(digest, length);
}

std::string ToHex(const unsigned char* data, std::size_t size)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, so byte 0x0f becomes "0f".
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    return out;
}

std::string Trim(const std::string& text, const char* blanks)
{
    std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // `last` cannot be npos here because a non-blank was found; "  ab \n" gives first 2, last 3
    // and the result "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string AsciiLower(std::string text)
{
    // Bytes of 0x80 and above are left alone, so UTF-8 text stays valid.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    // An empty or all-blank text gives an empty vector.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace inbox
