#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A universally unique identifier. A new one is random (version 4, variant 1) from the kernel's
// random source. A value type; thread-safe.
class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    UUID();
    explicit UUID(const Bytes& bytes)
        : m_bytes(bytes)
    {
    }

    // Parses "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" (either case); nothing for anything else.
    static std::optional<UUID> fromString(std::string_view text);

    // Upper-case 8-4-4-4-12 hexadecimal, as the platform writes it.
    std::string uuidString() const;
    const Bytes& bytes() const { return m_bytes; }

    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes m_bytes;
};

}
