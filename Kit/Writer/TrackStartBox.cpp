/*
 * Writes and reads the track-start 'uuid' box in big-endian order: put appends a value's low
 * bytes, most significant first, and take reads them back while moving the span forward. encoded
 * builds the whole box; decode takes the payload that follows the box's size and type.
 */
#include "Kit/Writer/TrackStartBox.hpp"

#include <algorithm>

namespace kit {

namespace {

void put(std::vector<uint8_t>& bytes, uint64_t value, int byteCount)
{
    // For byteCount 4 the shift runs 24, 16, 8, 0, so 0x12345678 appends 12 34 56 78.
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

uint64_t take(std::span<const uint8_t>& bytes, size_t byteCount)
{
    uint64_t value = 0;
    for (size_t i = 0; i < byteCount; ++i)
        value = value << 8 | bytes[i];
    // Moving the caller's span forward lets each take read the next field.
    bytes = bytes.subspan(byteCount);
    return value;
}

}

std::vector<uint8_t> TrackStartBox::encoded() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    put(bytes, size, 4);
    bytes.insert(bytes.end(), { 'u', 'u', 'i', 'd' });
    bytes.insert(bytes.end(), extendedType.begin(), extendedType.end());
    put(bytes, 0, 4); // version and flags
    put(bytes, trackID, 4);
    put(bytes, uint32_t(timeBaseNumerator), 4);
    put(bytes, uint32_t(timeBaseDenominator), 4);
    put(bytes, uint64_t(firstDecodeTime), 8);
    return bytes;
}

std::optional<TrackStartBox> TrackStartBox::decode(std::span<const uint8_t> payload)
{
    // After the 8-byte header the payload must hold at least 40 bytes, starting with this box's
    // extended type.
    if (payload.size() < size - 8 || !std::equal(extendedType.begin(), extendedType.end(), payload.begin()))
        return std::nullopt;
    payload = payload.subspan(extendedType.size());
    // Only version 0 is read; the three flag bytes are skipped.
    if (take(payload, 1) != 0)
        return std::nullopt;
    take(payload, 3);
    TrackStartBox box;
    box.trackID = uint32_t(take(payload, 4));
    box.timeBaseNumerator = int32_t(take(payload, 4));
    box.timeBaseDenominator = int32_t(take(payload, 4));
    // Casting the 64-bit field back to signed keeps a negative start, such as priming before 0.
    box.firstDecodeTime = int64_t(take(payload, 8));
    if (box.timeBaseNumerator <= 0 || box.timeBaseDenominator <= 0)
        return std::nullopt;
    return box;
}

}
