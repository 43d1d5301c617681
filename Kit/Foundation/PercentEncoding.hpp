#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Percent-encoding of URL parts (RFC 3986). Each part keeps its own set of characters as they are
// and encodes every other byte as %XX (upper-case hexadecimal).
enum class URLPart {
    host,      // unreserved and sub-delimiters
    path,      // unreserved, sub-delimiters, ":", "@" and "/"
    queryItem, // a query item's name or value: as the query, but "&", "=" and "+" are encoded too
    fragment,  // unreserved, sub-delimiters, ":", "@", "/" and "?"
};

std::string percentEncode(std::string_view text, URLPart part);
// The value of one hexadecimal digit (either case); -1 for any other character.
int hexValue(char c);

// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}
