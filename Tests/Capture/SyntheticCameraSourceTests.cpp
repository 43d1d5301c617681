/*
 * Tests the synthetic back and front camera sources, reading their frames back through
 * SyntheticPicture. Each frame must carry its camera, its frame counter, its source identity and a
 * marker that reveals transposition and flips. A bar must move from frame to frame, and the camera
 * must still be told apart after the frame is shrunk into a picture-in-picture window or sent
 * through the movie writer. The tests also cover the buffer pool running dry and refused
 * configurations. The helpers model what the pipeline does to a frame: oriented copies, a
 * box-filtered picture-in-picture window, pixel comparison and a mirrored window rectangle. They
 * all assume 4-byte BGRA pixels.
 */
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Capture/SourceMovieWriting.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kit::SyntheticCameraSource;
using kit::testing::PictureRect;
using kit::testing::SyntheticCamera;
using kit::testing::SyntheticPicture;

// One camera under test: its display name, factory, the camera SyntheticPicture should recognise,
// and the identity its frames carry.
struct Camera {
    const char* name;
    std::unique_ptr<SyntheticCameraSource> (*make)();
    SyntheticCamera seen;
    int identity;
};
const Camera cameras[] = {
    { "back", SyntheticCameraSource::makeBack, SyntheticCamera::back, SyntheticCameraSource::backIdentity },
    { "front", SyntheticCameraSource::makeFront, SyntheticCamera::front, SyntheticCameraSource::frontIdentity },
};

// Configures BGRA frames of the given size. On failure it still returns the source, leaving a test
// failure behind.
std::unique_ptr<SyntheticCameraSource> configured(const Camera& camera, int width, int height)
{
    auto source = camera.make();
    EXPECT_TRUE(source->configure(width, height, kit::PixelFormat::bgra));
    return source;
}

// Rows are stepped by bytesPerRow, which may include padding, and columns by 4 bytes. The caller
// must hold the base address lock.
uint8_t* pixelAt(kit::PixelBuffer& buffer, int x, int y)
{
    return buffer.baseAddress() + size_t(y) * buffer.bytesPerRow() + size_t(x) * 4;
}

// The frame as a connection would turn or mirror it: a copy whose point (x, y) is at (y, x) if
// transposed, then flipped left to right and/or top to bottom.
std::shared_ptr<kit::PixelBuffer> oriented(kit::PixelBuffer& frame, bool transpose, bool flipX, bool flipY)
{
    // A transposed copy swaps the dimensions, so a 360 x 640 frame becomes 640 x 360.
    int width = transpose ? frame.height() : frame.width(), height = transpose ? frame.width() : frame.height();
    auto copy = kit::PixelBuffer::create(frame.pixelFormatType(), width, height);
    frame.lockBaseAddress();
    copy->lockBaseAddress();
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // (u, v) is the target before flipping. For example, transpose with flipX sends (0, 0)
            // of a 360 x 640 frame to (639, 0) of the copy, so the top-left corner lands at the
            // top right, which is a clockwise turn.
            int u = transpose ? y : x, v = transpose ? x : y;
            std::memcpy(pixelAt(*copy, flipX ? width - 1 - u : u, flipY ? height - 1 - v : v), pixelAt(frame, x, y), 4);
        }
    }
    copy->unlockBaseAddress();
    frame.unlockBaseAddress();
    return copy;
}

// What the mixer does to the PiP camera: `inner` shrunk (each pixel the mean of the pixels it
// covers) into `rect` of a copy of `outer`.
std::shared_ptr<kit::PixelBuffer> withPiP(kit::PixelBuffer& outer, kit::PixelBuffer& inner, PictureRect rect)
{
    // An oriented copy with no changes is a plain copy, so `outer` itself is untouched.
    auto picture = oriented(outer, false, false, false);
    picture->lockBaseAddress();
    inner.lockBaseAddress();
    for (int y = 0; y < rect.height; ++y) {
        // Window row y averages source rows [top, bottom). Shrinking 1920 rows into 576 gives rows
        // 0 to 2 for y = 0 and rows 3 to 5 for y = 1. The max keeps at least one row when the
        // window is larger than the source.
        int top = y * inner.height() / rect.height, bottom = std::max(top + 1, (y + 1) * inner.height() / rect.height);
        for (int x = 0; x < rect.width; ++x) {
            int left = x * inner.width() / rect.width, right = std::max(left + 1, (x + 1) * inner.width() / rect.width);
            int sums[4] = {};
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sums[c] += pixelAt(inner, sx, sy)[c];
            // Integer division truncates each channel's mean.
            int count = (bottom - top) * (right - left);
            for (int c = 0; c < 4; ++c)
                pixelAt(*picture, rect.x + x, rect.y + y)[c] = uint8_t(sums[c] / count);
        }
    }
    inner.unlockBaseAddress();
    picture->unlockBaseAddress();
    return picture;
}

bool samePixels(kit::PixelBuffer& a, kit::PixelBuffer& b)
{
    // Different sizes are never the same. Rows are compared only over their width * 4 pixel bytes,
    // so row padding is ignored.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    a.lockBaseAddress();
    b.lockBaseAddress();
    bool same = true;
    for (int y = 0; y < a.height() && same; ++y)
        same = std::memcmp(pixelAt(a, 0, y), pixelAt(b, 0, y), size_t(a.width()) * 4) == 0;
    b.unlockBaseAddress();
    a.unlockBaseAddress();
    return same;
}

// Reflects the rectangle left to right in a picture of the given width. A 324-wide window at x =
// 700 in 1080 moves to x = 56.
PictureRect mirroredRect(PictureRect rect, int width)
{
    return { width - rect.x - rect.width, rect.y, rect.width, rect.height };
}

class SyntheticCameraSourceTest : public kit::testing::KitTest {
};

TEST_F(SyntheticCameraSourceTest, EachFrameSaysWhichCameraAndWhichFrameItIs)
{
    struct Size {
        int width, height;
    } sizes[] = { { 1080, 1920 }, { 1920, 1080 }, { 360, 640 }, { 123, 77 } };
    // The counter is read modulo 65536, so 65535 is read as is and 65536 + 9 is read as 9.
    const int64_t indices[] = { 0, 1, 37, 65535, 65536 + 9 };
    for (auto& camera : cameras) {
        for (auto size : sizes) {
            auto source = configured(camera, size.width, size.height);
            for (int64_t index : indices) {
                SCOPED_TRACE(testing::Message() << camera.name << " " << size.width << "x" << size.height << " frame " << index);
                auto frame = source->makeFrame(index);
                ASSERT_TRUE(frame);
                EXPECT_EQ(frame->width(), size.width);
                EXPECT_EQ(frame->height(), size.height);
                SyntheticPicture picture(*frame);
                EXPECT_EQ(picture.camera(), camera.seen);
                auto reading = picture.read();
                ASSERT_TRUE(reading);
                EXPECT_EQ(reading->counter, index % 65536);
                EXPECT_EQ(reading->identity, camera.identity);
                EXPECT_FALSE(reading->transposed || reading->flippedHorizontally || reading->flippedVertically);
            }
        }
    }
}

TEST_F(SyntheticCameraSourceTest, TheMarkerTellsHowTheFrameWasTurnedOrMirrored)
{
    // A transposition is itself a reflection, so a case is mirrored when transpose, flipX and
    // flipY together are set an odd number of times. "Turned clockwise" sets two of them and is
    // not mirrored, while "transposed" sets one and is.
    struct Case {
        const char* name;
        bool transpose, flipX, flipY;
        bool mirrored;
        int quarterTurns;
    } cases[] = {
        { "as made", false, false, false, false, 0 },
        { "mirrored", false, true, false, true, 0 },
        { "flipped top to bottom", false, false, true, true, 2 },
        { "turned upside down", false, true, true, false, 2 },
        { "turned clockwise", true, true, false, false, 1 },
        { "turned anticlockwise", true, false, true, false, 3 },
        { "transposed", true, false, false, true, 3 },
        { "transposed the other way", true, true, true, true, 1 },
    };
    // The front camera at 360 x 640, frame 300, so the reading must also give counter 300 and the
    // front identity.
    auto source = configured(cameras[1], 360, 640);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticPicture picture(*oriented(*source->makeFrame(300), c.transpose, c.flipX, c.flipY));
        auto reading = picture.read();
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->transposed, c.transpose);
        EXPECT_EQ(reading->flippedHorizontally, c.flipX);
        EXPECT_EQ(reading->flippedVertically, c.flipY);
        EXPECT_EQ(reading->mirrored(), c.mirrored);
        EXPECT_EQ(reading->quarterTurnsClockwise(), c.quarterTurns);
        EXPECT_EQ(reading->counter, 300);
        EXPECT_EQ(reading->identity, SyntheticCameraSource::frontIdentity);
    }
    // A square picture's marker looks the same transposed; its blocks tell.
    auto square = configured(cameras[0], 400, 400)->makeFrame(5);
    auto reading = SyntheticPicture(*oriented(*square, true, true, false)).read();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->quarterTurnsClockwise(), 1);
    EXPECT_EQ(reading->counter, 5);
}

TEST_F(SyntheticCameraSourceTest, SomethingMovesAndAFrameDependsOnlyOnItsIndex)
{
    auto source = configured(cameras[0], 360, 640);
    // The brightest column of a line below the header: the bar.
    auto barColumn = [](kit::PixelBuffer& frame) {
        SyntheticPicture picture(frame);
        int brightest = 0;
        for (int x = 1; x < picture.width(); ++x)
            if (picture.meanLuma({ x, 600, 1, 1 }) > picture.meanLuma({ brightest, 600, 1, 1 }))
                brightest = x;
        return brightest;
    };
    int previous = -1;
    // The bar's column must grow with each of frames 0 to 3.
    for (int index = 0; index < 4; ++index) {
        int column = barColumn(*source->makeFrame(index));
        EXPECT_GT(column, previous) << "frame " << index;
        previous = column;
    }
    // A gap: frame 45 straight after frame 3 is the frame 45 a fresh source makes.
    auto afterGap = source->makeFrame(45);
    auto fresh = configured(cameras[0], 360, 640)->makeFrame(45);
    EXPECT_TRUE(samePixels(*afterGap, *fresh));
}

TEST_F(SyntheticCameraSourceTest, TellsTheCamerasApartInAScaledDownCopy)
{
    auto back = configured(cameras[0], 1080, 1920)->makeFrame(12);
    auto front = configured(cameras[1], 1080, 1920)->makeFrame(12);
    struct Case {
        const char* name;
        PictureRect pip;
    } cases[] = { { "0.3 of the size", { 700, 1250, 324, 576 } }, { "0.1 of the size", { 900, 1700, 108, 192 } } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticPicture picture(*withPiP(*back, *front, c.pip));
        EXPECT_EQ(picture.camera(c.pip), SyntheticCamera::front);
        // The same rows as the 0.3 window, just to its left, must still read as the back camera.
        EXPECT_EQ(picture.camera({ 0, 1250, 700, 576 }), SyntheticCamera::back) << "left of the window";
        // The window does not change what the whole picture reads as, nor the back frame's counter
        // and identity.
        EXPECT_EQ(picture.camera(), SyntheticCamera::back) << "the whole picture";
        auto reading = picture.read();
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->counter, 12);
        EXPECT_EQ(reading->identity, SyntheticCameraSource::backIdentity);
    }
}

TEST_F(SyntheticCameraSourceTest, SurvivesARoundTripThroughTheMovieWriter)
{
    // The back camera fills the frame with the front camera in a window; odd frames are
    // mirrored as a whole, as a front-facing connection would mirror them.
    constexpr int width = 1080, height = 1920, frames = 6;
    constexpr PictureRect pip { 700, 1250, 324, 576 };
    auto back = configured(cameras[0], width, height);
    auto front = configured(cameras[1], width, height);
    auto path = sandboxRoot() / "cameras.mov";
    ASSERT_TRUE(kit::testing::writeMovie(path, width, height, frames, [&](int index) {
        auto picture = withPiP(*back->makeFrame(index), *front->makeFrame(index), pip);
        // Mirroring the whole picture also moves the window, so odd frames expect it at
        // mirroredRect.
        return index % 2 ? oriented(*picture, false, true, false) : picture;
    }));

    auto movie = kit::testing::probeMovie(path, nullptr, true);
    ASSERT_TRUE(movie);
    // Every written frame must come back from the probe.
    ASSERT_EQ(movie->videoFrames.size(), size_t(frames));
    for (int index = 0; index < frames; ++index) {
        SCOPED_TRACE(testing::Message() << "frame " << index);
        SyntheticPicture picture(movie->videoFrames[size_t(index)]);
        bool mirrored = index % 2;
        EXPECT_EQ(picture.camera(), SyntheticCamera::back);
        // In mirrored frames the window sits at x = 1080 - 700 - 324 = 56.
        EXPECT_EQ(picture.camera(mirrored ? mirroredRect(pip, width) : pip), SyntheticCamera::front);
        auto reading = picture.read();
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->counter, index);
        EXPECT_EQ(reading->identity, SyntheticCameraSource::backIdentity);
        EXPECT_EQ(reading->mirrored(), mirrored);
    }
}

TEST_F(SyntheticCameraSourceTest, AConsumerHoldingEveryBufferMakesItDropFrames)
{
    auto source = configured(cameras[0], 64, 64);
    std::vector<std::shared_ptr<kit::PixelBuffer>> held;
    // Holding every pooled buffer leaves none for the next frame, which comes back null, as a
    // dropped frame.
    for (int index = 0; index < SyntheticCameraSource::bufferCount; ++index)
        held.push_back(source->makeFrame(index));
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](auto& buffer) { return buffer != nullptr; }));
    EXPECT_EQ(source->makeFrame(SyntheticCameraSource::bufferCount), nullptr);
    held.pop_back();
    // Releasing one buffer lets the source make a frame again. Its counter is the index asked for,
    // not the number of frames actually made.
    auto next = source->makeFrame(SyntheticCameraSource::bufferCount + 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(SyntheticPicture(*next).read()->counter, SyntheticCameraSource::bufferCount + 1);
}

TEST_F(SyntheticCameraSourceTest, MakesEveryBGRAFormatAndRefusesWhatItCannotMake)
{
    // All three BGRA variants are accepted without printing anything.
    for (auto format : { kit::PixelFormat::bgra, kit::PixelFormat::losslessBGRA, kit::PixelFormat::lossyBGRA }) {
        auto source = SyntheticCameraSource::makeBack();
        ASSERT_TRUE(source->configure(32, 48, format));
        EXPECT_EQ(source->makeFrame(0)->pixelFormatType(), format);
    }
    EXPECT_TRUE(consoleLines().empty());

    struct Case {
        int width, height;
        kit::FourCharCode format;
    } cases[] = {
        { 0, 1080, kit::PixelFormat::bgra },
        { 1080, -4, kit::PixelFormat::bgra },
        { 16385, 16, kit::PixelFormat::bgra },
        { 1080, 1920, kit::fourCharCode("420v") },
    };
    // Each refused configuration prints exactly one line. The console is cleared per case, so only
    // the last case's line remains afterwards.
    for (auto& c : cases) {
        console().clear();
        EXPECT_FALSE(SyntheticCameraSource::makeFront()->configure(c.width, c.height, c.format));
        EXPECT_EQ(consoleLines().size(), 1u) << c.width << "x" << c.height;
    }
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "SyntheticCameraSource front: cannot make 1080x1920 '420v' frames" });

    console().clear();
    // Identities outside 0..15 are refused with a line each. The console keeps both lines, in call
    // order.
    EXPECT_FALSE(SyntheticCameraSource::create("side", 16, SyntheticCameraSource::backColour));
    EXPECT_FALSE(SyntheticCameraSource::create("side", -1, SyntheticCameraSource::backColour));
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "SyntheticCameraSource side: identity 16 is not in 0..15", "SyntheticCameraSource side: identity -1 is not in 0..15" }));
}

}
