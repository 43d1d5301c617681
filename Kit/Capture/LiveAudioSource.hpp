#pragma once

#include "Kit/Capture/AudioSource.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// A microphone that delivers when the sound server delivers: mono 16-bit samples at 48 kHz,
// chunk by chunk, each with the time its first sample reached the microphone on the monotonic
// clock (the source takes the server's latency off). A thread of its own runs between start()
// and stop(); stop() returns only when the handler will not be called again. makeSamples() is
// never called.
class LiveAudioSource : public AudioSource {
public:
    struct Chunk {
        std::vector<int16_t> samples;
        std::chrono::steady_clock::time_point captureTime;
    };
    using ChunkHandler = std::function<void(Chunk)>;

    virtual std::string description() const = 0;
    virtual bool start(ChunkHandler handler, std::string& error) = 0;
    virtual void stop() = 0;

    std::vector<int16_t> makeSamples(int64_t, int) final { return {}; }
};

}
