#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A four-character code, such as a pixel format or a media subtype. It lives at the bottom of Kit
// because both the media types and the device's hardware profile name formats by it.
using FourCharCode = uint32_t;

constexpr FourCharCode fourCharCode(const char (&code)[5])
{
    return (FourCharCode(uint8_t(code[0])) << 24) | (FourCharCode(uint8_t(code[1])) << 16)
        | (FourCharCode(uint8_t(code[2])) << 8) | FourCharCode(uint8_t(code[3]));
}

// The code of exactly four printable ASCII characters ("420v", "&BGA"); nothing for other text,
// so that a file naming a format can be checked.
inline std::optional<FourCharCode> fourCharCodeFromString(std::string_view text)
{
    if (text.size() != 4)
        return std::nullopt;
    FourCharCode code = 0;
    for (char c : text) {
        if (c < 0x20 || c > 0x7e)
            return std::nullopt;
        code = (code << 8) | uint8_t(c);
    }
    return code;
}

inline std::string fourCharCodeString(FourCharCode code)
{
    return { char(code >> 24), char((code >> 16) & 0xff), char((code >> 8) & 0xff), char(code & 0xff) };
}

}
