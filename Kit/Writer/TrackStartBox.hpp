#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kit {

// Where a track of a fragmented recording starts on the movie's timeline, kept in the file itself
// so that a recording whose process died can still be finished with its tracks in sync. The
// fragments cannot say it: each fragmented track starts at 0, whatever its first timestamp (the
// audio encoder's priming before the start, a first video frame after it).
//
// On disk it is a top-level 'uuid' box, which readers skip:
//
//     size (32) 'uuid' extended type (16 bytes, below)
//     version (8) = 0, flags (24) = 0
//     track ID (32)                        the QuickTime track, 1 for the first
//     time base numerator (32), denominator (32)
//     first decode time (64, signed)       in that time base, before the file's timeline offset
//
// Thread contract: a value type.
struct TrackStartBox {
    static constexpr std::array<uint8_t, 16> extendedType { 0x59, 0xd2, 0x52, 0x64, 0x54, 0xaf, 0x4f, 0x0e, 0xa1, 0xc9,
        0x18, 0xd8, 0x8e, 0x0e, 0x0e, 0xa3 };
    static constexpr size_t size = 8 + 16 + 4 + 4 + 4 + 4 + 8;

    uint32_t trackID = 0;
    int32_t timeBaseNumerator = 1;
    int32_t timeBaseDenominator = 1;
    int64_t firstDecodeTime = 0;

    // The whole box, header included.
    std::vector<uint8_t> encoded() const;
    // From a box's payload (what follows its size and type); nothing when it is another 'uuid'
    // box, of another version, or too short.
    static std::optional<TrackStartBox> decode(std::span<const uint8_t> payload);
};

}
