/*
 * Tests V4L2FrameConverter by feeding it synthetic YUYV, NV12 and MJPEG frames of the quadrant
 * picture and sampling its BGRA output. expectedAt models what the output should show, and
 * expectPicture compares a 32x24 grid of points against that model within a colour tolerance.
 * Points too close to a bar or to a colour edge are skipped. Further tests cover MJPEG as webcams
 * send it, and broken frames that must fail without spoiling the next conversion. The last covers
 * the fixed pool of output buffers and refused reconfiguration.
 */
#include "Kit/Capture/V4L2/V4L2FrameConverter.hpp"

#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Support/ConsoleCapture.hpp"
#include "Tests/V4L2/TestFrames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kit::PixelBuffer;
using kit::V4L2FrameConverter;
using kit::V4L2PixelFormat;
using kit::testing::Colour;
using kit::testing::QuadrantPicture;

// JPEG blocks and 4:2:0 chroma blur colours a little even in flat areas.
constexpr int colourTolerance = 14;
// Points nearer than this (in output pixels) to an edge between colours are not checked.
constexpr double edgeMargin = 6;

// Keeps a frame's bytes with its description, so one value both goes to the converter and drives
// expectedAt.
struct Source {
    V4L2PixelFormat format;
    int width, height;
    size_t bytesPerLine;
    bool fullRange;
    std::vector<uint8_t> bytes;

    V4L2FrameConverter::Frame frame() const { return { format, width, height, bytesPerLine, fullRange, bytes }; }
};

Source yuyv(int width, int height, size_t padding = 0, bool fullRange = false)
{
    // A padding of 0 becomes bytesPerLine 0, meaning packed rows; otherwise width 640 with 128
    // padding gives rows 1408 bytes apart.
    size_t stride = padding ? size_t(width) * 2 + padding : 0;
    return { V4L2PixelFormat::yuyv, width, height, stride, fullRange, kit::testing::yuyvFrame(width, height, stride, fullRange) };
}

Source nv12(int width, int height, size_t padding = 0)
{
    // With padding, rows are width + padding bytes apart, e.g. 640 + 64 = 704.
    size_t stride = padding ? size_t(width) + padding : 0;
    return { V4L2PixelFormat::nv12, width, height, stride, false, kit::testing::nv12Frame(width, height, stride) };
}

Source mjpeg(int width, int height) { return { V4L2PixelFormat::mjpeg, width, height, 0, false, kit::testing::jpegFrame(width, height) }; }

Colour pixelAt(PixelBuffer& buffer, int x, int y)
{
    // Locked only around the read, and unlocked before any expectation can fail.
    buffer.lockBaseAddress(PixelBuffer::LockFlags::readOnly);
    // Each pixel is four bytes, read as blue, green, red, alpha.
    const uint8_t* pixel = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow() + size_t(x) * 4;
    Colour colour { pixel[2], pixel[1], pixel[0] };
    uint8_t alpha = pixel[3];
    buffer.unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
    EXPECT_EQ(alpha, 255) << "at " << x << "," << y;
    return colour;
}

bool near(Colour a, Colour b)
{
    // Each channel is compared on its own, so one channel off by 15 fails even when the others
    // match.
    return std::abs(a.r - b.r) <= colourTolerance && std::abs(a.g - b.g) <= colourTolerance && std::abs(a.b - b.b) <= colourTolerance;
}

std::string describe(Colour c) { return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")"; }

// What the output should show at (x, y): the centre 1 / zoom of the source fitted into the output
// keeping its proportions, centred, black around. Nothing where the point is too near an edge to say.
std::optional<Colour> expectedAt(const Source& source, int outputWidth, int outputHeight, double zoom, int x, int y)
{
    // Example: a 640x480 source into 640x360 at zoom 1 keeps 640x480, scale is min(1, 0.75) =
    // 0.75, the picture is 480x360, and left is 80, giving 80-pixel bars at each side.
    const double keptWidth = source.width / zoom, keptHeight = source.height / zoom;
    const double scale = std::min(outputWidth / keptWidth, outputHeight / keptHeight);
    const double pictureWidth = keptWidth * scale, pictureHeight = keptHeight * scale;
    const double left = (outputWidth - pictureWidth) / 2, top = (outputHeight - pictureHeight) / 2;
    const double px = x + 0.5 - left, py = y + 0.5 - top;
    // Scaling blends bar and picture near the border, so points within the margin on either side
    // are not judged.
    const bool nearBar = std::abs(px) < edgeMargin || std::abs(px - pictureWidth) < edgeMargin || std::abs(py) < edgeMargin || std::abs(py - pictureHeight) < edgeMargin;
    if (nearBar)
        return std::nullopt;
    // Beyond the picture lies a black bar.
    if (px < 0 || py < 0 || px > pictureWidth || py > pictureHeight)
        return Colour { 0, 0, 0 };
    // Back into the whole source, as fractions of its sides.
    const double sx = ((source.width - keptWidth) / 2 + px / scale) / source.width;
    // sx and sy add the offset of the cropped centre to the point's position in source pixels,
    // then divide by the source size. In the 4:3 example, output x = 100 gives px = 20.5, which is
    // 27.33 source pixels, a fraction of about 0.043, inside the ring.
    const double sy = ((source.height - keptHeight) / 2 + py / scale) / source.height;
    // pictureWidth·zoom is how wide the whole source would be in output pixels, so the product
    // turns a fractional distance into output pixels. At zoom 2 with a 640-wide picture, 0.004 is
    // 5.12 pixels and is skipped. Using the smaller side makes the skip err on the wide side.
    if (QuadrantPicture::distanceToEdge(sx, sy) * std::min(pictureWidth * zoom, pictureHeight * zoom) < edgeMargin)
        return std::nullopt;
    return QuadrantPicture::at(sx, sy);
}

// Checks a grid of points over the whole output; returns how many were checked.
int expectPicture(PixelBuffer& buffer, const Source& source, double zoom)
{
    int checked = 0;
    for (int gy = 0; gy < 24; ++gy) {
        for (int gx = 0; gx < 32; ++gx) {
            // Cell centres of the grid: for width 320, gx = 0 gives x = 5 and gx = 31 gives
            // 63·320/64 = 315.
            int x = (2 * gx + 1) * buffer.width() / 64, y = (2 * gy + 1) * buffer.height() / 48;
            auto expected = expectedAt(source, buffer.width(), buffer.height(), zoom, x, y);
            if (!expected)
                continue;
            Colour actual = pixelAt(buffer, x, y);
            EXPECT_TRUE(near(actual, *expected)) << "at " << x << "," << y << ": " << describe(actual) << " instead of " << describe(*expected);
            ++checked;
        }
    }
    return checked;
}

TEST(V4L2FrameConverterTest, ColoursLandInTheirPlacesAfterConversionScalingAndZoom)
{
    struct Case {
        const char* name;
        Source source;
        int outputWidth, outputHeight;
        double zoom;
    };
    const Case cases[] {
        { "YUYV, same size", yuyv(640, 360), 640, 360, 1 },
        { "YUYV with padded rows, scaled down", yuyv(640, 360, 128), 320, 180, 1 },
        { "YUYV in full range", yuyv(640, 360, 0, true), 320, 180, 1 },
        { "YUYV zoomed 2x shows the middle", yuyv(640, 360), 640, 360, 2 },
        { "YUYV 4:3 into 16:9: bars left and right", yuyv(640, 480), 640, 360, 1 },
        { "NV12, scaled up", nv12(320, 180), 640, 360, 1 },
        { "NV12 with padded rows, zoomed 2x", nv12(640, 360, 64), 640, 360, 2 },
        { "NV12 16:9 into 4:3: bars above and below", nv12(640, 360), 480, 360, 1 },
        { "MJPEG, scaled down", mjpeg(640, 360), 320, 180, 1 },
        { "MJPEG zoomed 3x", mjpeg(640, 360), 640, 360, 3 },
        { "MJPEG 4:3 zoomed 1.5x into 16:9", mjpeg(640, 480), 640, 360, 1.5 },
        { "a zoom below 1 is no zoom", yuyv(640, 360), 320, 180, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V4L2FrameConverter converter;
        ASSERT_TRUE(converter.configure(c.outputWidth, c.outputHeight, kit::PixelFormat::bgra));
        auto result = converter.convert(c.source.frame(), c.zoom);
        ASSERT_TRUE(result.buffer) << result.error;
        EXPECT_EQ(result.buffer->width(), c.outputWidth);
        EXPECT_EQ(result.buffer->height(), c.outputHeight);
        // The model treats a zoom below 1 as 1. More than 300 of the 768 grid points must be
        // checked, so skipping cannot quietly hollow out the test.
        EXPECT_GT(expectPicture(*result.buffer, c.source, std::max(c.zoom, 1.0)), 300);
    }
}

TEST(V4L2FrameConverterTest, DecodesMotionJpegAsWebcamsSendIt)
{
    const Source plain = mjpeg(640, 360);
    auto withoutTables = plain;
    withoutTables.bytes = kit::testing::withoutHuffmanTables(plain.bytes);
    // The subtraction needs the plain JPEG to be larger than 400 bytes.
    ASSERT_LT(withoutTables.bytes.size(), plain.bytes.size() - 400) << "the four standard tables are over 400 bytes";
    auto padded = plain;
    padded.bytes.resize(plain.bytes.size() + 4096, 0);
    struct Case {
        const char* name;
        const Source& source;
    };
    const Case cases[] {
        { "without Huffman tables", withoutTables },
        { "zeros after the end of the picture, up to the buffer's size", padded },
    };
    // One converter serves both cases, so state left from the first must not spoil the second.
    V4L2FrameConverter converter;
    ASSERT_TRUE(converter.configure(320, 180, kit::PixelFormat::bgra));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = converter.convert(c.source.frame(), 1);
        ASSERT_TRUE(result.buffer) << result.error;
        // Only mismatched points fail here; the number checked is not asserted.
        expectPicture(*result.buffer, c.source, 1);
    }
}

TEST(V4L2FrameConverterTest, BrokenFramesFailWithAReasonAndTheNextGoodOneConverts)
{
    const Source good = mjpeg(640, 360);
    auto truncated = good;
    truncated.bytes.resize(good.bytes.size() / 2);
    auto scrambled = good;
    // Alters every seventh byte from a third of the way in and leaves the last two bytes
    // untouched.
    for (size_t i = good.bytes.size() / 3; i < good.bytes.size() - 2; i += 7)
        scrambled.bytes[i] = uint8_t(scrambled.bytes[i] * 31 + 17);
    auto noise = good;
    noise.bytes.assign(4000, 0);
    for (size_t i = 0; i < noise.bytes.size(); ++i)
        noise.bytes[i] = uint8_t(i * 2654435761u >> 13);
    auto justAMarker = good;
    // A start and an end marker with nothing between.
    justAMarker.bytes = { 0xFF, 0xD8, 0xFF, 0xD9 };
    auto empty = good;
    empty.bytes.clear();
    auto shortYuyv = yuyv(640, 360);
    // One byte under the 640·360·2 = 460,800 a packed frame needs.
    shortYuyv.bytes.resize(shortYuyv.bytes.size() - 1);
    auto shortNv12 = nv12(640, 360);
    // 640·360 = 230,400 bytes is exactly the luma plane, leaving no chroma.
    shortNv12.bytes.resize(640 * 360);
    auto narrowRows = yuyv(640, 360);
    // A YUYV row of 640 pixels takes 1280 bytes, twice this spacing.
    narrowRows.bytesPerLine = 640;
    auto oddWidth = yuyv(640, 360);
    // YUYV packs pixels in pairs, so the width must be even.
    oddWidth.width = 639;
    auto noSize = nv12(640, 360);
    noSize.height = 0;

    struct Case {
        const char* name;
        const Source& source;
        const char* reason;
    };
    const Case cases[] {
        { "truncated JPEG", truncated, "broken JPEG" },
        { "JPEG with damaged data", scrambled, "broken JPEG" },
        { "noise", noise, "not a JPEG" },
        { "a JPEG of markers only", justAMarker, "broken JPEG" },
        { "no bytes at all", empty, "not a JPEG" },
        { "YUYV a byte short", shortYuyv, "short YUYV frame" },
        { "NV12 without its chroma", shortNv12, "short NV12 frame" },
        { "YUYV rows narrower than a row", narrowRows, "rows are 640 bytes apart" },
        { "YUYV of an odd width", oddWidth, "cannot be: 639x360" },
        { "NV12 without a height", noSize, "cannot be: 640x0" },
    };
    V4L2FrameConverter converter;
    ASSERT_TRUE(converter.configure(320, 180, kit::PixelFormat::bgra));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = converter.convert(c.source.frame(), 1);
        EXPECT_FALSE(result.buffer);
        EXPECT_EQ(result.status, V4L2FrameConverter::Result::Status::badFrame);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        // After every bad frame the same converter must still turn a good one into a correct
        // picture.
        auto next = converter.convert(good.frame(), 1);
        ASSERT_TRUE(next.buffer) << next.error;
        expectPicture(*next.buffer, good, 1);
    }
}

TEST(V4L2FrameConverterTest, DropsFramesWhileEveryBufferIsHeldAndSaysWhyItCannotConfigure)
{
    const Source source = yuyv(64, 36);
    V4L2FrameConverter converter;
    // Configuring for lossyBGRA is accepted as well as bgra.
    ASSERT_TRUE(converter.configure(64, 36, kit::PixelFormat::lossyBGRA));
    std::vector<std::shared_ptr<PixelBuffer>> held;
    // Keeping each returned buffer keeps it in use; the error text below shows bufferCount is 6.
    for (int i = 0; i < V4L2FrameConverter::bufferCount; ++i) {
        held.push_back(converter.convert(source.frame(), 1).buffer);
        ASSERT_TRUE(held.back());
    }
    auto refused = converter.convert(source.frame(), 1);
    EXPECT_FALSE(refused.buffer);
    EXPECT_EQ(refused.status, V4L2FrameConverter::Result::Status::noBuffer);
    EXPECT_EQ(refused.error, "all 6 buffers are in use");
    // Dropping one holder gives its buffer back for the next conversion.
    held.pop_back();
    EXPECT_TRUE(converter.convert(source.frame(), 1).buffer);

    kit::testing::ConsoleCapture console;
    // Each refused configure writes one console line, two in all.
    EXPECT_FALSE(converter.configure(64, 36, kit::fourCharCode("420v")));
    EXPECT_FALSE(converter.configure(0, 36, kit::PixelFormat::bgra));
    EXPECT_EQ(console.lines().size(), 2u);
    EXPECT_TRUE(converter.convert(source.frame(), 1).buffer) << "a refused configure keeps the previous one";
}

}
