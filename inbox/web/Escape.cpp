/*
 * Turns raw bytes into UTF-8 text for HTML, JSON and URLs. Transcode walks the input one UTF-8
 * sequence at a time: a byte that does not start a valid sequence becomes kReplacement, a valid
 * multi-byte sequence is copied as it is, and each ASCII byte goes to a callback. That callback is
 * the only thing that differs between ValidUtf8, HtmlEscape and JsonEscape. UrlEncode works byte
 * by byte and does not check UTF-8.
 */
#include "Escape.h"

#include <cstdio>

namespace inbox::web {
namespace {

// The bytes that Transcode writes in place of each invalid byte.
const char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    // A lead byte of 0x80–0xC1 falls into the final else and is rejected: it is either a
    // continuation byte or the start of an overlong two-byte form.
    if (b0 < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;        // overlong
        if (b0 == 0xED) high = 0x9F;       // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;        // overlong
        if (b0 == 0xF4) high = 0x8F;       // beyond U+10FFFF
    } else
        return 0;
    if (i + length > text.size())
        return 0;
    // Only the second byte has a narrowed range. For example, E0 80 80 fails here because 0x80 is
    // below the low bound of 0xA0.
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// Walks text as UTF-8; `ascii` decides what one ASCII byte becomes.
template <typename AsciiOut>
std::string Transcode(std::string_view text, AsciiOut ascii)
{
    std::string out;
    // The extra eighth is headroom for escapes that make the output longer than the input.
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is skipped, so the next byte is examined again as a possible start.
            // For C3 41, the C3 becomes the replacement and the 41 is still output as A.
            ++i;
        } else if (length == 1) {
            ascii(out, text[i]);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text)
{
    return Transcode(text, [](std::string& out, char c) { out += c; });
}

std::string HtmlEscape(std::string_view text)
{
    return Transcode(text, [](std::string& out, char c) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // A NUL byte is valid UTF-8, but it is replaced in HTML output as well.
        case '\0': out += kReplacement; break;
        default: out += c;
        }
    });
}

std::string JsonEscape(std::string_view text)
{
    return Transcode(text, [](std::string& out, char c) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\u003c"; break;  // safe even if a script ever embeds the JSON
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
                out += buffer;
            } else
                out += c;
        }
    });
}

std::string UrlEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Only the RFC 3986 unreserved set is kept. Every other byte is percent-encoded on its
        // own, so a space gives %20 and each byte of a multi-byte character gets its own %XX.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '_' || b == '.' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace inbox::web
