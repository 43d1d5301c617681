#include "Kit/Capture/ClickAudioSource.hpp"
#include "Tools/ScreenFlashClick/ClickTrack.hpp"

#include "Tests/Support/ClickOnsets.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

using kit::testing::clickOnsets;

using namespace std::chrono_literals;
using TimePoint = ClickTrack::TimePoint;

constexpr int sampleRate = kit::AudioSource::sampleRate;
constexpr auto tolerance = std::chrono::microseconds(2000);

// A stream as the sound server plays it: sample n leaves the speaker at firstHeard + n / 48000, or
// `lateBy` later from sample `lateFrom` on (an underrun). At each write the server estimates when
// the chunk's first sample is heard, off by `estimateError`, or has no estimate yet (nothing).
struct Playback {
    TimePoint firstHeard;
    int chunkSamples = 600;
    std::function<std::optional<std::chrono::microseconds>(int chunk)> estimateError = [](int) { return 0us; };
    int64_t lateFrom = INT64_MAX;
    std::chrono::milliseconds lateBy { 0 };

    TimePoint heardAt(int64_t sample) const
    {
        auto at = firstHeard + std::chrono::nanoseconds(sample * 1'000'000'000 / sampleRate);
        return sample >= lateFrom ? at + lateBy : at;
    }

    // The sample that leaves the speaker at `instant`.
    int64_t sampleHeardAt(TimePoint instant) const
    {
        auto fromFirst = std::chrono::duration<double>(instant - firstHeard).count() * sampleRate;
        int64_t sample = std::llround(fromFirst);
        return sample >= lateFrom ? std::llround(fromFirst - std::chrono::duration<double>(lateBy).count() * sampleRate) : sample;
    }
};

struct Played {
    std::vector<int16_t> samples;
    std::vector<ClickTrack::Click> clicks;
    std::vector<int64_t> moves;
};

Played play(ClickTrack& track, const Playback& playback, double seconds)
{
    Played played;
    for (int chunk = 0; int64_t(played.samples.size()) < int64_t(seconds * sampleRate); ++chunk) {
        std::optional<TimePoint> estimate;
        if (auto error = playback.estimateError(chunk))
            estimate = playback.heardAt(int64_t(played.samples.size())) + *error;
        auto next = track.next(playback.chunkSamples, estimate);
        EXPECT_EQ(next.samples.size(), size_t(playback.chunkSamples));
        played.samples.insert(played.samples.end(), next.samples.begin(), next.samples.end());
        played.clicks.insert(played.clicks.end(), next.clicks.begin(), next.clicks.end());
        if (next.movedBySamples)
            played.moves.push_back(*next.movedBySamples);
    }
    return played;
}


const FlashClickTimeline timeline { TimePoint(1000s), {} };

// Whatever the server's chunks, the jitter of its estimates, a late start of its estimates or an
// underrun, each click begins on the sample the speaker plays at its flash's instant, at full
// strength; the track moves only for the underrun.
TEST(ClickTrackTest, EachClickIsHeardAtItsFlashInstant)
{
    struct Case {
        const char* name;
        Playback playback;
        std::vector<int64_t> moves = {};
        // How far from its sample a click may begin: the first estimate's error, when it has one.
        int64_t slackSamples = 0;
    };
    const Case cases[] = {
        { "steady estimates", { timeline.start + 37ms } },
        { "stream started before the timeline", { timeline.start - 2s } },
        { "large chunks", { timeline.start + 210ms, 4800 } },
        { "a click on a chunk's first sample", { timeline.start + 250ms, 1000 } },
        { "estimates jitter within the tolerance",
            { timeline.start + 40ms, 441, [](int chunk) { return std::optional(std::chrono::microseconds(chunk % 2 ? 1900 : -1900)); } }, {}, 1900 * sampleRate / 1'000'000 },
        { "no estimate at first, then now and then none",
            { timeline.start + 20ms, 600, [](int chunk) { return chunk < 8 || chunk % 3 == 0 ? std::nullopt : std::optional(0us); } } },
        { "an underrun makes the speaker 30 ms late", { timeline.start + 50ms, 600, [](int) { return std::optional(0us); }, 80 * 600, 30ms }, { 30 * sampleRate / 1000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = ClickTrack::create(timeline, tolerance);
        ASSERT_TRUE(track);
        auto played = play(*track, c.playback, 4);

        std::vector<int64_t> expected;
        auto end = c.playback.heardAt(int64_t(played.samples.size()));
        for (int64_t event = 0; timeline.instantOf(event) < end; ++event) {
            if (timeline.instantOf(event) >= c.playback.firstHeard)
                expected.push_back(c.playback.sampleHeardAt(timeline.instantOf(event)));
        }
        ASSERT_FALSE(expected.empty());
        auto onsets = clickOnsets(played.samples);
        ASSERT_EQ(onsets.size(), expected.size());
        ASSERT_EQ(played.clicks.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_LE(std::llabs(onsets[i] - expected[i]), c.slackSamples) << "click " << i;
            EXPECT_EQ(played.samples[size_t(onsets[i])], kit::ClickAudioSource::clickAmplitude);
            EXPECT_EQ(played.clicks[i].streamSample, onsets[i]);
            EXPECT_EQ(played.clicks[i].instant, timeline.instantOf(played.clicks[i].event));
            // What the chunk's own estimate says: off by that estimate's error as well.
            double heardOffSamples = std::chrono::duration<double>(played.clicks[i].heardAt - played.clicks[i].instant).count() * sampleRate;
            EXPECT_LE(std::abs(heardOffSamples), double(2 * c.slackSamples + 1));
        }
        EXPECT_EQ(played.moves, c.moves);
    }
}

}
