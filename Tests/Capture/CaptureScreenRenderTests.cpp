#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Tests/Support/SyntheticCameras.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// The capture screen as drawn: which camera's colour (the back camera's red, the front camera's
// green) fills a region of the rendered screen, given in points.
class CaptureScreenRenderTest : public CaptureScreenTest {
protected:
    // The cameras are told apart by their colours.
    SyntheticCameras syntheticCameras;

    enum class Seen { back, front, neither };

    Seen cameraIn(Rect points)
    {
        controller->view()->layoutIfNeeded();
        auto screen = renderer.render(*window);
        EXPECT_TRUE(screen);
        if (!screen)
            return Seen::neither;
        double scale = Screen::main().scale();
        int back = 0, front = 0, all = 0;
        for (int y = int(points.minY() * scale); y < int(points.maxY() * scale); y += 3) {
            for (int x = int(points.minX() * scale); x < int(points.maxX() * scale); x += 3) {
                auto* pixel = screen->row(y) + size_t(x) * 4; // B, G, R, A
                back += pixel[2] > pixel[1] + 40;
                front += pixel[1] > pixel[2] + 40;
                ++all;
            }
        }
        if (back > all * 0.6)
            return Seen::back;
        if (front > all * 0.6)
            return Seen::front;
        return Seen::neither;
    }

    // The mean of a region's red, green and blue on the rendered screen, 0 black to 255 white.
    double meanLevel(Rect points)
    {
        controller->view()->layoutIfNeeded();
        auto screen = renderer.render(*window);
        EXPECT_TRUE(screen);
        if (!screen)
            return -1;
        double scale = Screen::main().scale(), sum = 0;
        int count = 0;
        for (int y = int(points.minY() * scale); y < int(points.maxY() * scale); y += 3) {
            for (int x = int(points.minX() * scale); x < int(points.maxX() * scale); x += 3) {
                auto* pixel = screen->row(y) + size_t(x) * 4;
                sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
                ++count;
            }
        }
        return count ? sum / count : -1;
    }

    // A region well inside a rectangle, clear of its edges and of the controls over the previews.
    static Rect inside(Rect rect) { return rect.insetBy(rect.size.width * 0.25, rect.size.height * 0.25); }

    // Camera frames reach the previews as the clock moves.
    void showFrames()
    {
        advanceSeconds(0.2);
        ASSERT_TRUE(controller->session()->waitUntilIdle());
        runUntilIdle();
    }

    WindowRenderer renderer;
};

}

TEST_F(CaptureScreenRenderTest, TheDrawnScreenShowsThePipWindowWhereTheViewTreePutsIt)
{
    start();
    showFrames();
    auto placed = controller->pipScreenView->frame();
    EXPECT_EQ(cameraIn(inside(placed)), Seen::front);
    EXPECT_EQ(cameraIn(Rect::make(40, 400, 200, 200)), Seen::back);

    ASSERT_EQ(UserInput::pan(controller->pipScreenView, { { 0, 0 }, { -200, 250 } }), UserInput::Outcome::delivered);
    showFrames();
    auto moved = controller->pipScreenView->frame();
    EXPECT_EQ(cameraIn(inside(moved)), Seen::front);
    EXPECT_EQ(cameraIn(inside(placed)), Seen::back);

    ASSERT_EQ(UserInput::tap(controller->swapButton.lock()), UserInput::Outcome::delivered);
    showFrames();
    EXPECT_EQ(cameraIn(inside(moved)), Seen::back);
    EXPECT_EQ(cameraIn(inside(placed)), Seen::front);
}

// The shutter closes over the preview the moment the photo is taken, stays shut for a frame or
// two and opens by fading, on the drawn screen as in the view tree; the controls stay on top.
TEST_F(CaptureScreenRenderTest, APhotoClosesTheShutterOverThePreviewAndOpensItByFading)
{
    start();
    showFrames();
    auto preview = Rect::make(40, 400, 200, 200);
    double open = meanLevel(preview);
    ASSERT_GT(open, 40);
    auto shutter = controller->shutterView.lock();

    ASSERT_EQ(UserInput::tap(controller->photoButton.lock()), UserInput::Outcome::delivered);
    advanceSeconds(0.03);
    EXPECT_LT(meanLevel(preview), 2) << "shut";
    EXPECT_EQ(cameraIn(inside(controller->pipScreenView->frame())), Seen::neither);
    EXPECT_FALSE(controller->photoButton.lock()->isHidden());

    advanceSeconds(0.04 + 0.125 - 0.03);
    auto dumped = ViewTreeDump::dump(*shutter);
    EXPECT_NEAR(dumped["alpha"].get<double>(), 0.5, 0.1) << "half open";
    double halfOpen = meanLevel(preview);
    EXPECT_GT(halfOpen, open * 0.3);
    EXPECT_LT(halfOpen, open * 0.7);

    advanceSeconds(0.2);
    EXPECT_EQ(shutter->backgroundColor(), Color::clear());
    EXPECT_NEAR(meanLevel(preview), open, open * 0.15) << "open again";
}
