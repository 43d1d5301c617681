/*
 * Makes random version 4 identifiers and converts them to and from 36-character text. Bytes come
 * from getrandom(), with std::random_device filling whatever that call could not supply.
 */
#include "Kit/Foundation/UUID.hpp"

#include "Kit/Foundation/PercentEncoding.hpp"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace kit {

namespace {

void fillRandom(uint8_t* data, size_t size)
{
    // getrandom() may return fewer bytes than asked, so the loop advances past them and asks
    // again; an interrupted call is retried.
    while (size > 0) {
        auto count = getrandom(data, size, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break; // no getrandom(): fall back below
        }
        data += count;
        size -= static_cast<size_t>(count);
    }
    if (size > 0) {
        std::random_device device;
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(device());
    }
}

bool isDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}

UUID::UUID()
{
    fillRandom(m_bytes.data(), m_bytes.size());
    m_bytes[6] = static_cast<uint8_t>((m_bytes[6] & 0x0F) | 0x40); // version 4
    m_bytes[8] = static_cast<uint8_t>((m_bytes[8] & 0x3F) | 0x80); // variant 1 (RFC 4122)
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes {};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        // A hex digit directly before a dash has no partner, which refuses misplaced digits; the
        // 32 digits fill the 16 bytes in order.
        int low = i + 1 < text.size() && !isDashPosition(i + 1) ? hexValue(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        // A dash before bytes 4, 6, 8 and 10 gives the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[m_bytes[i] >> 4]);
        text.push_back(digits[m_bytes[i] & 0x0F]);
    }
    return text;
}

}
