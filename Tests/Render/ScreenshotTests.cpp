// The screen as a window shows it, and screenshots of it as PNG files.

#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Render/RenderTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// A 100 × 50 point screen at scale 3, with a window over it: blue, a red square at (10, 10).
class ScreenshotTest : public KitTest {
protected:
    ScreenshotTest()
    {
        Screen::main().setBounds(Rect::make(0, 0, 100, 50));
        Screen::main().setScale(3);
        window = std::make_shared<Window>();
        window->setBackgroundColor(color(blue));
        addView(window, Rect::make(10, 10, 20, 20), red);
        window->setHidden(false);
    }
    ~ScreenshotTest() override { Screen::main().reset(); }

    std::shared_ptr<Window> window;
    WindowRenderer renderer;
};

TEST_F(ScreenshotTest, ScreenshotDecodesToTheScreensPixelSizeWithTheWindowInIt)
{
    auto path = sandboxRoot() / "screen.png";
    ASSERT_TRUE(renderer.writeScreenshot(*window, path));
    auto image = ImageCoder::readFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelSize(), (Size { 300, 150 }));
    EXPECT_TRUE(near(pixelAt(*image->bitmap(), { 20, 20 }, 3), red));
    EXPECT_TRUE(near(pixelAt(*image->bitmap(), { 60, 40 }, 3), blue));
    EXPECT_EQ(image->bitmap()->pixel(299, 149).a, 255) << "a screen is opaque";
}

// The screen behind a window that does not cover it, or a hidden window, is black.
TEST_F(ScreenshotTest, ScreenIsBlackWhereTheWindowDoesNotDraw)
{
    window->setFrame(Rect::make(50, 0, 50, 50));
    auto screen = renderer.render(*window);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(near(pixelAt(*screen, { 20, 20 }, 3), black));
    EXPECT_TRUE(near(pixelAt(*screen, { 75, 40 }, 3), blue));
    EXPECT_EQ(screen->pixel(0, 0).a, 255);

    window->setHidden(true);
    screen = renderer.render(*window);
    EXPECT_TRUE(near(pixelAt(*screen, { 75, 40 }, 3), black));
}

// A host draws each frame into the bitmap it keeps; one of another size is refused.
TEST_F(ScreenshotTest, RenderingIntoAKeptBitmapNeedsTheScreensSize)
{
    auto kept = Bitmap::create(300, 150);
    EXPECT_TRUE(renderer.render(*window, *kept));
    EXPECT_TRUE(near(pixelAt(*kept, { 20, 20 }, 3), red));
    auto wrong = Bitmap::create(100, 50);
    EXPECT_FALSE(renderer.render(*window, *wrong));
}

TEST_F(ScreenshotTest, UnwritableScreenshotSaysWhichFileFailed)
{
    auto path = sandboxRoot() / "missing" / "screen.png";
    EXPECT_FALSE(renderer.writeScreenshot(*window, path));
    auto lines = consoleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Could not write the screenshot " + path.string()), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(path));
}

}
