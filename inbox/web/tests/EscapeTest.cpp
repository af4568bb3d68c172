/*
 * Checks the page and JSON escaping of text taken from archives, case by case: each case gives the
 * input, the HTML expected and the JSON expected, so both escapers face the same hostile and
 * foreign text. Invalid UTF-8 and NUL never reach the page as they are. URL encoding is tested on
 * its own.
 */
#include "Escape.h"

#include <gtest/gtest.h>

using namespace inbox::web;

struct EscapeCase {
    const char* name;
    std::string in;
    std::string html;
    std::string json;
};

const std::string R = "\xEF\xBF\xBD";  // U+FFFD, the replacement character

TEST(Escape, HtmlAndJsonOfHostileAndForeignText)
{
    // Invalid input is replaced byte by byte: the five bytes of the overlong-and-surrogate case
    // give five replacement characters. Valid UTF-8 passes through both escapers unchanged.
    const EscapeCase cases[] = {
        {"plain", "Aldera 800", "Aldera 800", "Aldera 800"},
        {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
         "\\u003cscript\\u003ealert(1)\\u003c/script\\u003e"},
        {"attribute breakout", "\" onmouseover='x' &", "&quot; onmouseover=&#39;x&#39; &amp;",
         "\\\" onmouseover='x' \\u0026"},
        {"line breaks and controls", "a\r\nb\t\x01", "a\r\nb\t\x01", "a\\r\\nb\\t\\u0001"},
        {"utf-8 kept", "M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        // 8-bit code page bytes, a truncated sequence, an overlong '<' and a surrogate.
        {"invalid utf-8", "M\xFCller \xA5 \xC3", "M" + R + "ller " + R + " " + R, "M" + R + "ller " + R + " " + R},
        {"overlong and surrogate", "\xC0\xBC\xED\xA0\x80", R + R + R + R + R, R + R + R + R + R},
        {"backslash", "C:\\Velmora", "C:\\Velmora", "C:\\\\Velmora"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(HtmlEscape(c.in), c.html) << c.name;
        EXPECT_EQ(JsonEscape(c.in), c.json) << c.name;
    }
}

TEST(Escape, NulNeverReachesThePage)
{
    // The HTML side replaces NUL with the replacement character, while the JSON side keeps it as
    // an escape.
    EXPECT_EQ(HtmlEscape(std::string("a\0b", 3)), "a" + R + "b");
    EXPECT_EQ(JsonEscape(std::string("a\0b", 3)), "a\\u0000b");
}

TEST(Escape, UrlEncodeKeepsOnlyUnreserved)
{
    // Only letters, digits and -_.~ stay as they are; each byte of a multi-byte character is
    // encoded on its own.
    EXPECT_EQ(UrlEncode("Smith & Co/\xC3\xA9?x=1"), "Smith%20%26%20Co%2F%C3%A9%3Fx%3D1");
    EXPECT_EQ(UrlEncode("a-b_c.d~e"), "a-b_c.d~e");
}
