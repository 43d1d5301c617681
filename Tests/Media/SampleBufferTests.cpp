/*
 * Tests sample buffers that wrap either one video frame with its format and timing, or interleaved
 * 16-bit audio whose duration follows from frame count and rate. They also check the status each
 * invalid combination reports.
 */
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"

#include <gtest/gtest.h>

using kit::MediaTime;
using kit::SampleBuffer;

TEST(SampleBuffer, VideoFrameKeepsBufferFormatAndTiming)
{
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, 64, 48);
    auto format = kit::FormatDescription::createForImageBuffer(*buffer);
    // The timing fields are, in order, duration, presentation time and decode time, as the checks
    // below show.
    kit::SampleTimingInfo timing { MediaTime::make(1, 30), MediaTime::make(1001, 30000), MediaTime::invalid() };
    // The true argument comes back from dataIsReady.
    auto result = SampleBuffer::createForImageBuffer(buffer, true, format, timing);
    ASSERT_EQ(result.status, kit::MediaStatus::success);
    auto& sample = *result.sampleBuffer;
    EXPECT_EQ(sample.imageBuffer(), buffer);
    EXPECT_EQ(sample.formatDescription(), format);
    EXPECT_EQ(sample.presentationTimeStamp(), MediaTime::make(1001, 30000));
    EXPECT_EQ(sample.duration(), MediaTime::make(1, 30));
    EXPECT_FALSE(sample.decodeTimeStamp().isValid());
    EXPECT_EQ(sample.numSamples(), 1);
    EXPECT_TRUE(sample.dataIsReady());
    EXPECT_TRUE(sample.audioSamples().empty());
}

TEST(SampleBuffer, AudioDurationIsFramesOverRate)
{
    auto format = kit::FormatDescription::createAudio(48000, 2);
    // 2048 interleaved stereo values make 1024 frames, so the duration is 1024/48000 s at the
    // rate's timescale.
    auto result = SampleBuffer::createForAudio(format, std::vector<int16_t>(2048, 7), MediaTime::make(5, 1));
    ASSERT_EQ(result.status, kit::MediaStatus::success);
    auto& sample = *result.sampleBuffer;
    EXPECT_EQ(sample.numSamples(), 1024);
    EXPECT_EQ(sample.duration().value, 1024);
    EXPECT_EQ(sample.duration().timescale, 48000);
    EXPECT_EQ(sample.presentationTimeStamp(), MediaTime::make(5, 1));
    EXPECT_FALSE(sample.imageBuffer());
    EXPECT_EQ(sample.audioSamples().size(), 2048u);

    // With a non-integer rate the duration still comes out as 441/22050.5 s, within 1e-9.
    auto oddRate = SampleBuffer::createForAudio(kit::FormatDescription::createAudio(22050.5, 1), std::vector<int16_t>(441), MediaTime::zero());
    ASSERT_EQ(oddRate.status, kit::MediaStatus::success);
    EXPECT_NEAR(oddRate.sampleBuffer->duration().seconds(), 441 / 22050.5, 1e-9);
}

TEST(SampleBuffer, CreationFailuresReportThePlatformStatus)
{
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, 64, 48);
    auto video = kit::FormatDescription::createForImageBuffer(*buffer);
    auto otherSize = kit::FormatDescription::createVideo(kit::PixelFormat::bgra, 1920, 1080);
    auto stereo = kit::FormatDescription::createAudio(48000, 2);
    kit::SampleTimingInfo timing;

    struct Case {
        const char* name;
        SampleBuffer::Result result;
        int32_t expected;
    };
    // Missing inputs share one status; a format that does not fit the frame shares another; a
    // video format given for audio has its own; and a sample count that is not a whole number of
    // frames, including none, shares a fourth.
    const Case cases[] = {
        { "no image buffer", SampleBuffer::createForImageBuffer(nullptr, true, video, timing), -12731 },
        { "no video format", SampleBuffer::createForImageBuffer(buffer, true, nullptr, timing), -12731 },
        { "format of another size", SampleBuffer::createForImageBuffer(buffer, true, otherSize, timing), -12743 },
        { "audio format for a frame", SampleBuffer::createForImageBuffer(buffer, true, stereo, timing), -12743 },
        { "no audio format", SampleBuffer::createForAudio(nullptr, { 1, 2 }, MediaTime::zero()), -12731 },
        { "video format for audio", SampleBuffer::createForAudio(video, { 1, 2 }, MediaTime::zero()), -12744 },
        { "half a stereo frame", SampleBuffer::createForAudio(stereo, { 1, 2, 3 }, MediaTime::zero()), -6661 },
        { "no samples", SampleBuffer::createForAudio(stereo, {}, MediaTime::zero()), -6661 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::statusCode(c.result.status), c.expected);
        // No sample buffer is returned alongside a failing status.
        EXPECT_FALSE(c.result.sampleBuffer);
    }
}
