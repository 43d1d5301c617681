#pragma once

#include "Tools/ScreenFlashClick/FlashClickTimeline.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class ClickAudioSource;
}

// The continuous sound a playback stream plays so that each click of a timeline is heard at its
// instant: silence, with ClickAudioSource's click laid at the sample that leaves the speaker when
// the flash goes up.
//
// The stream's samples are tied to the timeline by an offset (timeline sample = stream sample +
// offset; timeline sample s is heard at start + s / 48000). The first chunk whose hearing time is
// known sets it; later chunks keep it, so the sound stays continuous while the server's latency
// estimate jitters. It moves only when `agreeingEstimates` estimates in a row all put it further
// than the tolerance the same way (an underrun, a sound card's clock drifting from the monotonic
// one), by their mean.
//
// Thread contract: thread-bound to its user (the player's mainloop thread).
class ClickTrack {
public:
    using TimePoint = FlashClickTimeline::TimePoint;

    static constexpr int agreeingEstimates = 8;

    // A click whose first sample is in a chunk.
    struct Click {
        int64_t event = 0;
        int64_t streamSample = 0;
        TimePoint instant;  // when its flash goes up
        TimePoint heardAt;  // when this chunk's hearing time says its first sample is heard
    };
    struct Chunk {
        std::vector<int16_t> samples;
        std::vector<Click> clicks;
        // How far the chunk moved the offset, when it set it again (not when it set it first).
        std::optional<int64_t> movedBySamples;
    };

    // Nothing for a schedule ClickAudioSource refuses (it says why on the console).
    static std::unique_ptr<ClickTrack> create(FlashClickTimeline timeline, std::chrono::microseconds tolerance);
    ~ClickTrack();

    // The stream's next `count` samples, the first of which is heard at `firstHeardAt`. Silence
    // until a first estimate ties the stream to the timeline (the server has not yet said how far
    // behind it plays); after that a chunk without one follows the offset it has.
    Chunk next(int count, std::optional<TimePoint> firstHeardAt);

private:
    ClickTrack(FlashClickTimeline timeline, std::unique_ptr<kit::ClickAudioSource> source, int64_t toleranceSamples);

    int64_t timelineSampleAt(TimePoint heardAt) const;
    void placeOffset(TimePoint firstHeardAt, Chunk& chunk);
    void findClicks(int count, TimePoint firstHeardAt, Chunk& chunk) const;

    const FlashClickTimeline m_timeline;
    const std::unique_ptr<kit::ClickAudioSource> m_source;
    const int64_t m_toleranceSamples;
    int64_t m_streamSample { 0 }; // samples handed out so far
    std::optional<int64_t> m_offset;
    std::deque<int64_t> m_errors; // the latest estimates' distance from the offset, in samples
};
