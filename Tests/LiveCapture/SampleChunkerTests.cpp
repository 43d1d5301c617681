#include "Kit/Capture/PulseAudio/SampleChunker.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;

std::vector<int16_t> counting(int16_t from, size_t count)
{
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), from);
    return samples;
}

// 1000 samples a second in chunks of 100: a chunk lasts 100 ms. Samples left over wait for the
// next fragment and are timed from the newer end.
TEST(SampleChunker, CutsFixedChunksTimedByTheirFirstSample)
{
    const std::chrono::steady_clock::time_point start { 10s };
    SampleChunker chunker(1000, 100);
    auto first = counting(0, 250);
    chunker.append(first.data(), first.size());
    auto chunks = chunker.takeChunks(start + 250ms);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].captureTime, start);
    EXPECT_EQ(chunks[1].captureTime, start + 100ms);
    EXPECT_EQ(chunks[1].samples, counting(100, 100));
    EXPECT_FALSE(chunker.hasChunk());

    auto second = counting(250, 30);
    auto third = counting(280, 10);
    chunker.append(second.data(), second.size());
    chunker.appendSilence(20); // a hole the server reported
    chunker.append(third.data(), third.size());
    // The newer report says the next sample comes 2 ms later than counting samples would say.
    chunks = chunker.takeChunks(start + 312ms);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].captureTime, start + 202ms);
    auto expected = counting(200, 80);
    expected.resize(100, 0);
    EXPECT_EQ(chunks[0].samples, expected);
}

}
}
