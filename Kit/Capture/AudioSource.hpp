#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace kit {

// A microphone port's sound: interleaved signed 16-bit PCM, mono, 48 kHz. Called on the session's
// capture thread only.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    static constexpr int sampleRate = 48000;
    // Samples in a span of time, split so that a clock's weeks since boot do not overflow.
    static constexpr int64_t samplesIn(std::chrono::nanoseconds duration)
    {
        auto nanoseconds = duration.count();
        return nanoseconds / 1'000'000'000 * sampleRate + nanoseconds % 1'000'000'000 * sampleRate / 1'000'000'000;
    }
    // `count` samples starting at sample number `first` (continuous: the sound of sample n is the
    // same whatever chunking the engine uses).
    virtual std::vector<int16_t> makeSamples(int64_t first, int count) = 0;
};

}
