#pragma once

#include "Kit/Capture/LiveAudioSource.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Cuts the samples a sound server hands over in fragments of its own choosing into chunks of a
// fixed length, and times each chunk by its first sample, counted back from the moment the sample
// after the last one appended reached the microphone. Samples of an unfinished chunk wait for
// the next fragment and are timed again then, from the newer report.
//
// Thread contract: thread-bound to its user (the microphone's reading thread).
class SampleChunker {
public:
    SampleChunker(int sampleRate, size_t chunkSamples);

    void append(const int16_t* samples, size_t count);
    void appendSilence(size_t count);
    bool hasChunk() const { return m_pending.size() >= m_chunkSamples; }

    // The complete chunks, oldest first; `endTime`: when the sample after the last one appended
    // reached the microphone.
    std::vector<LiveAudioSource::Chunk> takeChunks(std::chrono::steady_clock::time_point endTime);

private:
    std::chrono::steady_clock::duration durationOf(size_t samples) const;

    const int m_sampleRate;
    const size_t m_chunkSamples;
    std::vector<int16_t> m_pending;
};

}
