/*
 * Encodes a string byte by byte, keeping what the chosen URL part allows and writing every other
 * byte as %XX. Decoding turns %XX escapes back into bytes and fails on a malformed escape.
 */
#include "Kit/Foundation/PercentEncoding.hpp"

namespace kit {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c)
{
    return std::string_view("!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isAllowed(unsigned char c, URLPart part)
{
    if (isUnreserved(c))
        return true;
    switch (part) {
    case URLPart::host:
        return isSubDelimiter(c);
    case URLPart::path:
        return isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
    case URLPart::queryItem:
        // Sub-delimiters minus '&', '=' and '+', plus ':', '@', '/' and '?'.
        return std::string_view("!$'()*,;:@/?").find(static_cast<char>(c)) != std::string_view::npos;
    case URLPart::fragment:
        return isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

}

std::string percentEncode(std::string_view text, URLPart part)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so bytes above 0x7F index the digit table by their value: a space (0x20)
        // becomes %20, and byte 0xE9 becomes %E9.
        auto c = static_cast<unsigned char>(ch);
        if (isAllowed(c, part)) {
            encoded.push_back(ch);
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(digits[c >> 4]);
        encoded.push_back(digits[c & 0x0F]);
    }
    return encoded;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // An escape needs two characters after the '%'. For "a%4", i is 1 and i + 2 is 3, equal to
        // the size, so nothing is returned.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2f" gives high 2 and low 15, so byte 0x2F, '/'. Then `i += 2`, together with the
        // loop's increment, moves past both digits.
        decoded.push_back(static_cast<char>(high << 4 | low));
        i += 2;
    }
    return decoded;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}
