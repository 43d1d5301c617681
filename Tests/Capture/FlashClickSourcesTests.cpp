#include "Kit/Capture/ClickAudioSource.hpp"
#include "Kit/Capture/FlashCameraSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Tests/Support/KitTest.hpp"

#include "Tests/Support/ClickOnsets.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using kit::testing::clickOnsets;

using kit::ClickAudioSource;
using kit::FlashCameraSource;
using kit::FlashClickSchedule;

class FlashClickSourcesTest : public kit::testing::KitTest {
};

// The frames that are lit, and the samples where a click begins, over `seconds`.
std::vector<int64_t> litFrames(FlashCameraSource& source, double seconds)
{
    std::vector<int64_t> lit;
    for (int64_t index = 0; index < int64_t(seconds * source.frameRate()); ++index) {
        auto frame = source.makeFrame(index);
        frame->lockBaseAddress();
        // Blue, green, red of the first pixel: white or the dark level.
        bool white = frame->baseAddress()[0] == 255 && frame->baseAddress()[1] == 255 && frame->baseAddress()[2] == 255;
        EXPECT_TRUE(white || frame->baseAddress()[0] == FlashCameraSource::darkLevel);
        frame->unlockBaseAddress();
        if (white)
            lit.push_back(index);
    }
    return lit;
}


// A flash lights the first frame at or after its instant; the click begins on the sample of that
// instant, loud from its first sample, whatever the chunks the sound is asked for in.
TEST_F(FlashClickSourcesTest, TheStrobeAndTheClickerKeepOneSchedule)
{
    struct Case {
        const char* name;
        double frameRate;
        FlashClickSchedule schedule;
        std::vector<int64_t> litFrames;
        std::vector<int64_t> clickSamples;
    } cases[] = {
        { "default: on frame instants, inside sound chunks", 30, {}, { 15, 45, 75 }, { 24000, 72000, 120000 } },
        { "between frames: the next frame is lit", 24, { 1, 0.51 }, { 13, 37, 61 }, { 24480, 72480, 120480 } },
        { "at the start, twice a second", 30, { 0.5, 0 }, { 0, 15, 30, 45, 60, 75 }, { 0, 24000, 48000, 72000, 96000, 120000 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = FlashCameraSource::create(c.frameRate, c.schedule);
        ASSERT_TRUE(camera);
        ASSERT_TRUE(camera->configure(64, 36, kit::PixelFormat::bgra));
        EXPECT_EQ(litFrames(*camera, 3), c.litFrames);

        auto clicker = ClickAudioSource::create(c.schedule);
        ASSERT_TRUE(clicker);
        std::vector<int16_t> sound;
        for (int64_t first = 0; first < 3 * ClickAudioSource::sampleRate; first += 1024) {
            auto chunk = clicker->makeSamples(first, 1024);
            sound.insert(sound.end(), chunk.begin(), chunk.end());
        }
        sound.resize(3 * ClickAudioSource::sampleRate);
        EXPECT_EQ(clickOnsets(sound), c.clickSamples);
        for (auto onset : c.clickSamples) {
            EXPECT_EQ(sound[size_t(onset)], ClickAudioSource::clickAmplitude);
            EXPECT_EQ(sound[size_t(onset + ClickAudioSource::clickSamples)], 0);
        }
    }
}

TEST_F(FlashClickSourcesTest, ASourceThatCannotKeepTheScheduleIsOneConsoleLine)
{
    EXPECT_FALSE(FlashCameraSource::create(0));
    EXPECT_FALSE(FlashCameraSource::create(30, { 0, 0.5 }));
    EXPECT_FALSE(ClickAudioSource::create({ 0.005, 0 }));
    EXPECT_FALSE(ClickAudioSource::create({ 1, -1 }));
    EXPECT_EQ(consoleLines().size(), 4u);
}

}
