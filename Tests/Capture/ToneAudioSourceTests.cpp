/*
 * Checks the sine tones made by ToneAudioSource. Each one is built by a port factory or by
 * create(frequency, amplitude) and produces int16 samples on request through makeSamples(start,
 * count). The pitch is measured by counting zero crossings, and the amplitude from the sample
 * extremes. The samples must depend only on their absolute index, so any split into chunks joins
 * into the same run, even ten hours in. Out-of-range tones are refused, each with exactly one
 * console line.
 */
#include "Kit/Capture/ToneAudioSource.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using kit::ToneAudioSource;

class ToneAudioSourceTest : public kit::testing::KitTest {
};

// The pitch from the rate of sign changes, as a listener's tuner would estimate it.
double zeroCrossingFrequency(const std::vector<int16_t>& samples)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    // A sine crosses zero twice per cycle. Dividing the crossings by two and by the duration in
    // seconds gives hertz: one second of a 440 Hz tone has about 880 crossings, and 880 / 2 / 1 s
    // = 440.
    return crossings / 2.0 / (double(samples.size()) / ToneAudioSource::sampleRate);
}

TEST_F(ToneAudioSourceTest, EachPortPlaysItsOwnTone)
{
    struct Case {
        const char* name;
        std::unique_ptr<ToneAudioSource> source;
        double frequency;
    } cases[] = {
        { "back", ToneAudioSource::makeBackPort(), 440 },
        { "front", ToneAudioSource::makeFrontPort(), 1000 },
        { "custom", ToneAudioSource::create(3000, 1000), 3000 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.source);
        // Exactly one second of samples from index 0 is taken, so the crossing estimate can be
        // held to within 1 Hz.
        auto second = c.source->makeSamples(0, ToneAudioSource::sampleRate);
        ASSERT_EQ(second.size(), size_t(ToneAudioSource::sampleRate));
        EXPECT_NEAR(zeroCrossingFrequency(second), c.frequency, 1);
        // The extremes must reach the source's amplitude within one step of rounding in both
        // directions.
        auto [lowest, highest] = std::minmax_element(second.begin(), second.end());
        EXPECT_NEAR(*highest, c.source->amplitude(), 1);
        EXPECT_NEAR(*lowest, -c.source->amplitude(), 1);
    }
}

TEST_F(ToneAudioSourceTest, TheToneIsTheSameWhateverTheChunking)
{
    auto source = ToneAudioSource::makeFrontPort();
    constexpr int total = 4800;
    // Ten hours in, where a phase accumulated in floating point would have drifted.
    for (int64_t start : { int64_t(0), int64_t(10) * 3600 * ToneAudioSource::sampleRate + 17 }) {
        auto whole = source->makeSamples(start, total);
        // The chunk sizes include single samples and sizes that do not divide 4800. For chunks of
        // 1601, the parts are 1601, 1601 and then std::min gives 1598.
        for (int chunk : { 1, 7, 480, 1024, 1601 }) {
            SCOPED_TRACE(testing::Message() << "from " << start << " in chunks of " << chunk);
            std::vector<int16_t> joined;
            for (int done = 0; done < total; done += chunk) {
                auto part = source->makeSamples(start + done, std::min(chunk, total - done));
                joined.insert(joined.end(), part.begin(), part.end());
            }
            EXPECT_EQ(joined, whole);
        }
        for (int i = 0; i < total; i += 97) {
            // The reference phase is computed as (n × 1000) mod sampleRate in long double. This
            // keeps the cycle fraction exact even at large n, and 1000 Hz is the front port's tone
            // as checked above. Stepping by 97 samples spreads the checks across the run.
            long double cycles = std::fmod((long double)(start + i) * 1000, (long double)ToneAudioSource::sampleRate) / ToneAudioSource::sampleRate;
            double expected = ToneAudioSource::defaultAmplitude * std::sin(2 * std::numbers::pi_v<long double> * cycles);
            ASSERT_NEAR(whole[size_t(i)], expected, 1) << "sample " << start + i;
        }
    }
}

TEST_F(ToneAudioSourceTest, RefusesAToneItCannotPlay)
{
    struct Case {
        double frequency;
        int amplitude;
    } cases[] = { { 0, 8000 }, { -440, 8000 }, { 24000, 8000 }, { NAN, 8000 }, { 440, -1 }, { 440, 32768 } };
    for (auto& c : cases) {
        console().clear();
        EXPECT_FALSE(ToneAudioSource::create(c.frequency, c.amplitude)) << c.frequency << " Hz at " << c.amplitude;
        // Each refusal must log exactly one line.
        EXPECT_EQ(consoleLines().size(), 1u);
    }
    // The boundary values just inside the limits are accepted, and so is a silent amplitude of 0.
    EXPECT_TRUE(ToneAudioSource::create(23999, 32767));
    EXPECT_TRUE(ToneAudioSource::create(440, 0));
}

}
