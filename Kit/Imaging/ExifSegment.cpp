#include "Kit/Imaging/ExifSegment.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace kit {

namespace {

constexpr std::array<uint8_t, 6> exifHeader { 'E', 'x', 'i', 'f', 0, 0 };
constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t typeShort = 3;
constexpr size_t ifdEntrySize = 12;

// Bounds-checked reads from the TIFF block in its declared byte order.
class TiffReader {
public:
    TiffReader(std::span<const uint8_t> bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    std::optional<uint16_t> u16(uint64_t offset) const
    {
        if (offset > m_bytes.size() || m_bytes.size() - offset < 2)
            return std::nullopt;
        uint16_t a = m_bytes[offset], b = m_bytes[offset + 1];
        return uint16_t(m_bigEndian ? (a << 8) | b : (b << 8) | a);
    }

    std::optional<uint32_t> u32(uint64_t offset) const
    {
        auto high = u16(offset + (m_bigEndian ? 0 : 2));
        auto low = u16(offset + (m_bigEndian ? 2 : 0));
        if (!high || !low)
            return std::nullopt;
        return (uint32_t(*high) << 16) | *low;
    }

private:
    std::span<const uint8_t> m_bytes;
    bool m_bigEndian;
};

}

std::vector<uint8_t> ExifSegment::make(ImageOrientation orientation)
{
    auto value = uint8_t(exifOrientation(orientation));
    const uint8_t payload[] = {
        'E', 'x', 'i', 'f', 0, 0,
        'M', 'M', 0, 42, // big-endian TIFF header
        0, 0, 0, 8, // IFD 0 right after it
        0, 1, // one entry:
        0x01, 0x12, 0, typeShort, 0, 0, 0, 1, 0, value, 0, 0, // orientation, one SHORT, the value left-aligned
        0, 0, 0, 0, // no further IFD
    };
    return { std::begin(payload), std::end(payload) };
}

ExifSegment::Orientation ExifSegment::readOrientation(std::span<const uint8_t> payload)
{
    if (payload.size() < exifHeader.size() || !std::equal(exifHeader.begin(), exifHeader.end(), payload.begin()))
        return { Status::notExif };
    auto tiff = payload.subspan(exifHeader.size());
    if (tiff.size() < 8)
        return { Status::corrupt };
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return { Status::corrupt };
    TiffReader reader(tiff, bigEndian);
    if (reader.u16(2) != 42)
        return { Status::corrupt };

    // Offsets are 64-bit here so that a hostile count or offset cannot wrap around.
    uint64_t ifd = *reader.u32(4);
    auto count = reader.u16(ifd);
    if (!count || ifd + 2 + uint64_t(*count) * ifdEntrySize > tiff.size())
        return { Status::corrupt };
    for (uint64_t entry = ifd + 2; entry < ifd + 2 + uint64_t(*count) * ifdEntrySize; entry += ifdEntrySize) {
        if (reader.u16(entry) != orientationTag)
            continue;
        // A SHORT fits in the entry's value field, so a valid tag never points elsewhere.
        if (reader.u16(entry + 2) != typeShort || reader.u32(entry + 4) != 1u)
            return { Status::valid };
        auto orientation = imageOrientationFromExif(*reader.u16(entry + 8));
        return { Status::valid, orientation.value_or(ImageOrientation::up) };
    }
    return { Status::valid };
}

}
