/*
 * Gathers samples in m_pending and cuts off every complete chunk, timing each one by counting back
 * from the end time it is given. What is left stays pending and is timed again on the next call.
 */
#include "Kit/Capture/PulseAudio/SampleChunker.hpp"

namespace kit {

SampleChunker::SampleChunker(int sampleRate, size_t chunkSamples)
    : m_sampleRate(sampleRate)
    , m_chunkSamples(chunkSamples)
{
}

void SampleChunker::append(const int16_t* samples, size_t count)
{
    m_pending.insert(m_pending.end(), samples, samples + count);
}

void SampleChunker::appendSilence(size_t count)
{
    m_pending.resize(m_pending.size() + count, 0);
}

std::chrono::steady_clock::duration SampleChunker::durationOf(size_t samples) const
{
    // For 1024 samples at 48000 Hz, this gives 21,333,333 ns; the division truncates.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(int64_t(samples) * 1'000'000'000 / m_sampleRate));
}

std::vector<LiveAudioSource::Chunk> SampleChunker::takeChunks(std::chrono::steady_clock::time_point endTime)
{
    std::vector<LiveAudioSource::Chunk> chunks;
    // Example: with 2500 samples pending at 48 kHz, the first pending sample is at the end time
    // less 52,083,333 ns. The two chunks start 0 and 21.33 ms after that, and 452 samples stay
    // pending.
    const auto firstTime = endTime - durationOf(m_pending.size());
    size_t taken = 0;
    // `taken` never passes the size, so the subtraction cannot wrap.
    for (; m_pending.size() - taken >= m_chunkSamples; taken += m_chunkSamples) {
        auto begin = m_pending.begin() + std::ptrdiff_t(taken);
        chunks.push_back({ { begin, begin + std::ptrdiff_t(m_chunkSamples) }, firstTime + durationOf(taken) });
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(taken));
    return chunks;
}

}
