#include "Kit/Media/SampleBuffer.hpp"
#include "Tests/Writer/WriterTest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kit::testing {

namespace {

constexpr double frameSeconds = 1.0 / 30;

// Frame i is flat grey at a level of its own, so the decoded picture says which frame it is.
int greyOf(int index)
{
    return 20 + 5 * index;
}

}

// Frames lost on the way (capture, routing, a late encoder) leave gaps in the timeline. A picture
// after a gap keeps its own time wherever the fragments are cut: before, the muxer gave the first
// sample of a fragment the time its predecessor's expected duration implied, so a picture after
// a gap moved earlier and the gap showed up after it (a flash a few frames ahead of its click).
TEST_F(WriterTest, APictureAfterMissingFramesKeepsItsOwnTime)
{
    const std::set<int> missing { 11, 20, 21, 30, 31, 32 };
    constexpr int frames = 40;
    auto recording = makeRecording("gaps", videoSettings(64, 64), std::nullopt);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < frames; ++i) {
        if (missing.count(i))
            continue;
        auto grey = uint8_t(greyOf(i));
        Colour colour { grey, grey, grey };
        ASSERT_TRUE(appendWhenReady(*recording.video, quadrantFrame(64, 64, { colour, colour, colour, colour }, MediaTime::make(i, 30)))) << i;
    }
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path, nullptr, true);
    ASSERT_TRUE(movie && movie->video());
    ASSERT_EQ(movie->videoFrames.size(), size_t(frames) - missing.size());
    double origin = movie->videoFrames.front().seconds;
    for (auto& frame : movie->videoFrames) {
        int expectedIndex = int(std::lround((frame.seconds - origin) / frameSeconds));
        YCbCr shown = frame.at(32, 32);
        EXPECT_LE(distance(shown, bt709(greyOf(expectedIndex), greyOf(expectedIndex), greyOf(expectedIndex))), 3)
            << "the frame at " << frame.seconds - origin << " s shows luma " << shown.y << ", frame " << expectedIndex << "'s is "
            << bt709(greyOf(expectedIndex), greyOf(expectedIndex), greyOf(expectedIndex)).y;
        EXPECT_FALSE(missing.count(expectedIndex)) << "a frame at the time of missing frame " << expectedIndex;
    }
}

}
