#pragma once
// The output door of the web pages and the JSON API: every text that came from an archive
// leaves through one of these, and through nothing else.
#include <string>
#include <string_view>

namespace inbox::web {

// Text as HTML character data or a double-quoted attribute value. Bytes that are not valid
// UTF-8 (a report in the workstation's 8-bit code page) become U+FFFD, so a page is always
// well-formed UTF-8.
std::string HtmlEscape(std::string_view text);

// Text as the contents of a JSON string (without the quotes), same UTF-8 rule.
std::string JsonEscape(std::string_view text);

// A value for a URL query string or path segment (RFC 3986 unreserved characters kept).
std::string UrlEncode(std::string_view text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace inbox::web
