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
                auto window = zoom > 1 ? DigitalZoom::window(width, height, zoom) : PixelRect { 0, 0, width, height };
                for (double seconds = 0; seconds < 7; seconds += 0.25) {
                    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(turns) + " quarter turns, zoom " + std::to_string(zoom) + ", " + std::to_string(seconds) + " s");
                    std::vector<uint32_t> pixels(size_t(window.width) * size_t(window.height), 0);
                    SceneCanvas canvas { framing, window, reinterpret_cast<uint8_t*>(pixels.data()), size_t(window.width) * 4 };
                    SceneDrawList list;
                    scene->fill(list, seconds);
                    list.place(canvas);
                    for (int y = window.y; y < window.y + window.height; ++y)
                        list.drawRow(canvas, y);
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
    EXPECT_TRUE(consoleLines().empty());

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
        console().clear();
        EXPECT_FALSE(SceneCameraSource::makeBack()->configure(c.width, c.height, c.format));
        EXPECT_EQ(consoleLines().size(), 1u) << c.width << "x" << c.height;
    }
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "SceneCameraSource: cannot make 1920x1080 '420v' frames" });
}

// A consumer holding every buffer makes the camera drop frames until it lets one go.
TEST_F(SceneCameraSourceTest, AConsumerHoldingEveryBufferMakesItDropFrames)
{
    auto source = SceneCameraSource::makeBack();
    ASSERT_TRUE(source->configure(64, 36, PixelFormat::bgra));
    std::vector<std::shared_ptr<PixelBuffer>> held;
    for (int index = 0; index < SceneCameraSource::bufferCount; ++index)
        held.push_back(source->makeFrame(index));
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](auto& frame) { return frame != nullptr; }));
    EXPECT_FALSE(source->makeFrame(SceneCameraSource::bufferCount));
    held.pop_back();
    EXPECT_TRUE(source->makeFrame(SceneCameraSource::bufferCount + 1));
}

}
