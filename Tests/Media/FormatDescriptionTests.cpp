/*
 * Tests that a format description built from a pixel buffer takes the buffer's subtype, size and
 * colour attachments, and matches only buffers of that subtype and size. They also check that
 * audio is described as 16-bit linear PCM, with the frame size following from the channel count.
 * Impossible rates, channel counts and video dimensions are refused, each with exactly one console
 * line.
 */
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using kit::FormatDescription;

TEST(FormatDescription, ForImageBufferCarriesItsColourAttachments)
{
    // The buffer also carries "Orientation", but the expected extensions at the next check hold
    // only the three colour keys, so only those keys reach the description.
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::lossyBGRA, 1080, 1920,
        { { kit::AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { kit::AttachmentKey::yCbCrMatrix, "ITU_R_709_2" },
            { kit::AttachmentKey::transferFunction, "ITU_R_709_2" }, { "Orientation", "1" } });
    ASSERT_TRUE(buffer);
    auto format = FormatDescription::createForImageBuffer(*buffer);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->mediaType(), kit::MediaType::video);
    EXPECT_EQ(format->mediaSubType(), kit::PixelFormat::lossyBGRA);
    EXPECT_EQ(format->dimensions(), (kit::VideoDimensions { 1080, 1920 }));
    // The extensions are compared as a whole, so any key beyond the three colour keys would fail
    // this check.
    EXPECT_EQ(format->extensions(), (kit::Attachments { { kit::AttachmentKey::colorPrimaries, "ITU_R_709_2" },
                                        { kit::AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { kit::AttachmentKey::transferFunction, "ITU_R_709_2" } }));
    EXPECT_TRUE(format->matchesImageBuffer(*buffer));

    // A buffer made without attachments yields a description with empty extensions rather than a
    // failure.
    auto plain = kit::PixelBuffer::create(kit::PixelFormat::lossyBGRA, 1080, 1920);
    EXPECT_TRUE(FormatDescription::createForImageBuffer(*plain)->extensions().empty());
}

TEST(FormatDescription, MatchesOnlyBuffersOfItsSubtypeAndSize)
{
    auto format = FormatDescription::createVideo(kit::PixelFormat::bgra, 64, 48);
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->matchesImageBuffer(*kit::PixelBuffer::create(kit::PixelFormat::bgra, 64, 48)));
    // This buffer differs only in subtype; the next one has width and height swapped, and the one
    // after is checked against an audio description, which never matches an image buffer.
    EXPECT_FALSE(format->matchesImageBuffer(*kit::PixelBuffer::create(kit::PixelFormat::losslessBGRA, 64, 48)));
    EXPECT_FALSE(format->matchesImageBuffer(*kit::PixelBuffer::create(kit::PixelFormat::bgra, 48, 64)));
    EXPECT_FALSE(FormatDescription::createAudio(48000, 1)->matchesImageBuffer(*kit::PixelBuffer::create(kit::PixelFormat::bgra, 64, 48)));
}

TEST(FormatDescription, AudioIsSigned16BitLinearPCM)
{
    auto format = FormatDescription::createAudio(44100, 2);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->mediaType(), kit::MediaType::audio);
    EXPECT_EQ(format->mediaSubType(), kit::fourCharCode("lpcm"));
    EXPECT_EQ(format->sampleRate(), 44100);
    EXPECT_EQ(format->channelCount(), 2);
    EXPECT_EQ(format->bitsPerChannel(), 16);
    // 2 channels × 16 bits ÷ 8 = 4 bytes per frame.
    EXPECT_EQ(format->bytesPerFrame(), 4);
}

TEST(FormatDescription, RefusesImpossibleFormatsWithOneLine)
{
    struct Case {
        double sampleRate;
        int channels;
    };
    // Rates of zero, negative, NaN and infinity, and channel counts of 0 and 9, are refused; with
    // the 8000 Hz, 8-channel case accepted below, 8 is the highest channel count allowed.
    for (auto c : { Case { 0, 1 }, Case { -48000, 1 }, Case { std::nan(""), 1 }, Case { INFINITY, 1 }, Case { 48000, 0 }, Case { 48000, 9 } }) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.channels) + " channels");
        // The capture is made inside the loop, so each case's console lines are counted on their
        // own.
        kit::testing::ConsoleCapture console;
        EXPECT_FALSE(FormatDescription::createAudio(c.sampleRate, c.channels));
        EXPECT_EQ(console.lines().size(), 1u);
    }
    EXPECT_TRUE(FormatDescription::createAudio(8000, 8));
    kit::testing::ConsoleCapture console;
    EXPECT_FALSE(FormatDescription::createVideo(kit::PixelFormat::bgra, 0, 48));
    // Video dimensions are refused with this exact line, width first.
    EXPECT_EQ(console.lines(), std::vector<std::string> { "FormatDescription: invalid video dimensions 0x48" });
}
