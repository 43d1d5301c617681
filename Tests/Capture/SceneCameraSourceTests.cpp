/*
 * Checks the drawn-world camera source in four ways. Every scene, at every quarter turn, zoom and
 * moment, paints each pixel opaque. A source makes the three BGRA formats at the asked size, and
 * it refuses bad sizes and other formats with one console line each. Holding every buffer makes it
 * return no frame until one is let go. A frame drawn already turned matches the sensor's frame
 * turned by a FrameOrienter far more closely than one turned the wrong way round.
 */
#include "Kit/Capture/FrameOrienter.hpp"
#include "Kit/Capture/Scene/DigitalZoom.hpp"
#include "Kit/Capture/Scene/RoomScene.hpp"
#include "Kit/Capture/Scene/SceneCameraSource.hpp"
#include "Kit/Capture/Scene/StreetScene.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kit;

class SceneCameraSourceTest : public kit::testing::KitTest { };

// Whatever way the phone is held, wherever the camera has swayed and whatever a zoom keeps, the
// drawn world covers every pixel it is asked for: nothing of the buffer's old contents shows.
TEST_F(SceneCameraSourceTest, EveryFramingIsCoveredWhole)
{
    // Scenes are made through a factory, so each case gets its own instance, which is then
    // prepared anew for each of the four framings.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Scene>()> make;
    } cases[] = {
        { "street", [] { return std::make_unique<StreetScene>(); } },
        { "room", [] { return std::make_unique<RoomScene>(); } },
    };
    constexpr int width = 192, height = 108;
    for (const auto& c : cases) {
        auto scene = c.make();
        for (int turns = 0; turns < 4; ++turns) {
            SceneFraming framing(width, height, turns);
            scene->prepare(framing);
            for (double zoom : { 1.0, 3.0 }) {
                // At zoom 1 the window is the whole 192x108 frame; at 3, DigitalZoom::window gives
                // the smaller region the zoom keeps, and only that region is drawn and checked.
                auto window = zoom > 1 ? DigitalZoom::window(width, height, zoom) : PixelRect { 0, 0, width, height };
                for (double seconds = 0; seconds < 7; seconds += 0.25) {
                    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(turns) + " quarter turns, zoom " + std::to_string(zoom) + ", " + std::to_string(seconds) + " s");
                    // The buffer is zero-filled, so any pixel the draw list skips keeps a top byte
                    // of 0 and is counted as uncovered below.
                    std::vector<uint32_t> pixels(size_t(window.width) * size_t(window.height), 0);
                    // The row stride is the window's width times 4 bytes, one uint32_t per BGRA
                    // pixel, so the canvas writes into a buffer sized to the window, not to the
                    // full frame.
                    SceneCanvas canvas { framing, window, reinterpret_cast<uint8_t*>(pixels.data()), size_t(window.width) * 4 };
                    SceneDrawList list;
                    scene->fill(list, seconds);
                    list.place(canvas);
                    // Rows run in frame coordinates from window.y, matching the window the canvas
                    // was given, not from 0.
                    for (int y = window.y; y < window.y + window.height; ++y)
                        list.drawRow(canvas, y);
                    // A pixel counts as covered only when its top byte is 255, which the zero fill
                    // never gives.
                    auto uncovered = std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel >> 24 != 255; });
                    ASSERT_EQ(uncovered, 0);
                }
            }
        }
    }
}

TEST_F(SceneCameraSourceTest, MakesEveryBGRAFormatAndRefusesWhatItCannotMake)
{
    for (auto format : { PixelFormat::bgra, PixelFormat::losslessBGRA, PixelFormat::lossyBGRA }) {
        auto source = SceneCameraSource::makeFront();
        ASSERT_TRUE(source->configure(64, 36, format));
        auto frame = source->makeFrame(0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelFormatType(), format);
        EXPECT_EQ(frame->width(), 64);
        EXPECT_EQ(frame->height(), 36);
    }
    // Configuring and making frames in the accepted formats must log nothing.
    EXPECT_TRUE(consoleLines().empty());

    // A width of 1, a height of 0, a width of 16385 and a non-BGRA format must each be refused.
    struct Case {
        int width, height;
        FourCharCode format;
    } cases[] = {
        { 1, 1080, PixelFormat::bgra },
        { 1920, 0, PixelFormat::bgra },
        { 16385, 16, PixelFormat::bgra },
        { 1920, 1080, fourCharCode("420v") },
    };
    for (auto& c : cases) {
        // The console is cleared before each case, so the count below is that one configure's line
        // alone.
        console().clear();
        EXPECT_FALSE(SceneCameraSource::makeBack()->configure(c.width, c.height, c.format));
        EXPECT_EQ(consoleLines().size(), 1u) << c.width << "x" << c.height;
    }
    // After the last clear, only the final case's line remains; it names the refused size and
    // format.
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "SceneCameraSource: cannot make 1920x1080 '420v' frames" });
}

// A consumer holding every buffer makes the camera drop frames until it lets one go.
TEST_F(SceneCameraSourceTest, AConsumerHoldingEveryBufferMakesItDropFrames)
{
    auto source = SceneCameraSource::makeBack();
    ASSERT_TRUE(source->configure(64, 36, PixelFormat::bgra));
    std::vector<std::shared_ptr<PixelBuffer>> held;
    // Every one of the source's bufferCount buffers is taken and kept alive in `held`.
    for (int index = 0; index < SceneCameraSource::bufferCount; ++index)
        held.push_back(source->makeFrame(index));
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](auto& frame) { return frame != nullptr; }));
    // With all of them held, the next request yields no frame.
    EXPECT_FALSE(source->makeFrame(SceneCameraSource::bufferCount));
    // Releasing one shared_ptr frees a buffer, so the following request, at a later index, gets a
    // frame.
    held.pop_back();
    EXPECT_TRUE(source->makeFrame(SceneCameraSource::bufferCount + 1));
}

}

// A frame drawn turned for a connection is the sensor's frame turned afterwards: the same world
// the same way round, only the grain laid differently. Every turn and flip, each against the
// sensor's frame turned rightly and wrongly.
TEST_F(SceneCameraSourceTest, AFrameDrawnTurnedIsTheSensorsFrameTurned)
{
    constexpr int width = 192, height = 108;
    // The mean absolute byte difference over all four channels, from 0 to 255. Differing sizes
    // score 255, so a frame turned to the wrong shape can never pass as near.
    auto meanDifference = [](PixelBuffer& a, PixelBuffer& b) {
        if (a.width() != b.width() || a.height() != b.height())
            return 255.0;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uint8_t* p = a.baseAddress() + size_t(y) * a.bytesPerRow();
            const uint8_t* q = b.baseAddress() + size_t(y) * b.bytesPerRow();
            for (int i = 0; i < a.width() * 4; ++i)
                sum += std::abs(int(p[i]) - int(q[i]));
        }
        return sum / (double(a.width()) * a.height() * 4);
    };
    // Every quarter turn and flip except the identity {0, false}.
    const FrameTransform transforms[] = { { 1, false }, { 1, true }, { 2, false }, { 3, false }, { 3, true }, { 0, true } };
    for (auto make : { &SceneCameraSource::makeBack, &SceneCameraSource::makeFront }) {
        auto sensor = make({}), drawn = make({});
        ASSERT_TRUE(sensor->configure(width, height, PixelFormat::bgra));
        ASSERT_TRUE(drawn->configure(width, height, PixelFormat::bgra));
        FrameOrienter orienter;
        for (const auto& transform : transforms) {
            SCOPED_TRACE(std::to_string(transform.quarterTurns) + " quarter turns" + (transform.mirrored ? ", flipped" : ""));
            // The same index is used for both sources, so they draw the same moment of the world.
            int64_t index = 40;
            auto turned = drawn->makeTurnedFrame(index, transform);
            auto frame = sensor->makeFrame(index);
            ASSERT_TRUE(turned && frame);
            auto right = orienter.apply(*frame, transform);
            // Two more quarter turns give the same size but the world upside down, so only the
            // picture's content can tell it from the right turn.
            auto wrong = orienter.apply(*frame, { transform.quarterTurns + 2, transform.mirrored });
            ASSERT_TRUE(right && wrong);
            double near = meanDifference(*turned, *right), far = meanDifference(*turned, *wrong);
            // A bound of 14 leaves room for the grain, which differs between the two sources'
            // frames.
            EXPECT_LT(near, 14) << "the grain's difference only";
            EXPECT_GT(far, 2 * near) << "the wrong way round differs by the world";
        }
    }
}
