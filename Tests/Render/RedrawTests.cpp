// Drawing only what changed: a host keeps its picture and a DrawingRecord of it, and draws again
// only when WindowRenderer::needsDisplay says something it shows has changed.

#include "Kit/Imaging/Image.hpp"
#include "Kit/Render/DrawingRecord.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Render/RenderTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <functional>
#include <thread>

using namespace kit;
using namespace kit::testing;

namespace {

constexpr double screenScale = 2;

std::shared_ptr<const Image> solidImage(RGB c)
{
    auto pixels = Bitmap::create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels->setPixel(x, y, { uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255 });
    return Image::create(std::move(pixels), 1);
}

// A white window on the 120 × 80 point screen: a red box at (10, 10) 20 × 20, a label with no
// text, an image view with a red image, a preview with a red frame and one still waiting for its
// first. frame() draws the way the desktop window does: only when something shown changed.
struct Scene {
    Scene()
    {
        window = std::make_shared<Window>();
        window->setBackgroundColor(color(white));
        box = addView(window, Rect::make(10, 10, 20, 20), red);
        label = std::make_shared<Label>(Rect::make(40, 10, 70, 20));
        window->addSubview(label);
        image = std::make_shared<ImageView>(Rect::make(10, 40, 20, 20));
        image->setImage(solidImage(red));
        window->addSubview(image);
        preview = std::make_shared<PreviewLikeView>(Rect::make(40, 40, 20, 20));
        preview->previewLayer().enqueueFrame(stripedFrame(8, 8, 8, { red }));
        window->addSubview(preview);
        waiting = std::make_shared<PreviewLikeView>(Rect::make(70, 40, 20, 20));
        window->addSubview(waiting);
        window->setHidden(false);
        screen = Bitmap::create(240, 160);
    }

    // One frame of the host: layout, then drawing only when something shown changed.
    void frame()
    {
        window->layoutIfNeeded();
        if (!WindowRenderer::needsDisplay(*window, record))
            return;
        EXPECT_TRUE(renderer.render(*window, *screen, &record));
        ++draws;
    }
    RGB at(Point point) const { return pixelAt(*screen, point, screenScale); }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> box;
    std::shared_ptr<Label> label;
    std::shared_ptr<ImageView> image;
    std::shared_ptr<PreviewLikeView> preview;
    std::shared_ptr<PreviewLikeView> waiting;
    std::shared_ptr<Bitmap> screen;
    WindowRenderer renderer;
    DrawingRecord record;
    int draws = 0;
};

class RedrawTest : public KitTest {
protected:
    RedrawTest()
    {
        Screen::main().setBounds(Rect::make(0, 0, 120, 80));
        Screen::main().setScale(screenScale);
        scene = std::make_unique<Scene>();
    }
    ~RedrawTest() override { Screen::main().reset(); }

    std::unique_ptr<Scene> scene;
};

}

// Idle frames, layout that puts every view where it already is, and values set to what they are
// draw nothing.
TEST_F(RedrawTest, NothingChangedDrawsNothing)
{
    scene->frame();
    EXPECT_EQ(scene->draws, 1) << "the first frame is drawn";
    EXPECT_TRUE(near(scene->at({ 20, 20 }), red));
    for (int i = 0; i < 5; ++i)
        scene->frame();
    scene->box->setFrame(scene->box->frame());
    scene->box->setBackgroundColor(color(red));
    scene->box->setAlpha(1);
    scene->label->setText("");
    scene->image->setImage(scene->image->image());
    scene->window->setNeedsLayout();
    scene->frame();
    EXPECT_EQ(scene->draws, 1);
}

// Each kind of change is drawn in the next frame, once, and the picture shows it.
TEST_F(RedrawTest, EachChangeDrawsOneFrameThatShowsIt)
{
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        std::function<bool(Scene&)> shown;
    };
    const Case cases[] = {
        { "a label's text", [](Scene& t) { t.label->setText("WWW"); },
            [](Scene& t) { return inkIn(*t.screen, t.label->frame(), screenScale).lines == 1; } },
        { "a view's frame", [](Scene& t) { t.box->setFrame(Rect::make(90, 10, 20, 20)); },
            [](Scene& t) { return near(t.at({ 100, 20 }), red) && near(t.at({ 20, 20 }), white); } },
        { "alpha", [](Scene& t) { t.box->setAlpha(0); }, [](Scene& t) { return near(t.at({ 20, 20 }), white); } },
        { "hidden", [](Scene& t) { t.box->setHidden(true); }, [](Scene& t) { return near(t.at({ 20, 20 }), white); } },
        { "background colour", [](Scene& t) { t.box->setBackgroundColor(color(blue)); },
            [](Scene& t) { return near(t.at({ 20, 20 }), blue); } },
        { "a layer's border", [](Scene& t) { t.box->layer().setBorderWidth(5); },
            [](Scene& t) { return near(t.at({ 11, 20 }), black) && near(t.at({ 20, 20 }), red); } },
        { "a subview added", [](Scene& t) { addView(t.box, Rect::make(5, 5, 10, 10), green); },
            [](Scene& t) { return near(t.at({ 20, 20 }), green); } },
        { "a subview removed", [](Scene& t) { t.box->removeFromSuperview(); }, [](Scene& t) { return near(t.at({ 20, 20 }), white); } },
        { "subviews reordered",
            [](Scene& t) {
                addView(t.window, Rect::make(10, 10, 20, 20), yellow);
                t.window->bringSubviewToFront(t.box);
            },
            [](Scene& t) { return near(t.at({ 20, 20 }), red); } },
        { "a preview's next frame", [](Scene& t) { t.preview->previewLayer().enqueueFrame(stripedFrame(8, 8, 8, { green })); },
            [](Scene& t) { return near(t.at({ 50, 50 }), green); } },
        { "a preview's first frame", [](Scene& t) { t.waiting->previewLayer().enqueueFrame(stripedFrame(8, 8, 8, { blue })); },
            [](Scene& t) { return near(t.at({ 80, 50 }), blue); } },
        { "an image", [](Scene& t) { t.image->setImage(solidImage(green)); }, [](Scene& t) { return near(t.at({ 20, 50 }), green); } },
    };
    for (auto& c : cases) {
        Scene t;
        t.frame();
        c.change(t);
        t.frame();
        t.frame();
        EXPECT_EQ(t.draws, 2) << c.name;
        EXPECT_TRUE(c.shown(t)) << c.name;
    }
}

// A frame handed over on the capture engine's thread is drawn by the next frame on the main one.
TEST_F(RedrawTest, FrameHandedOverOnAnotherThreadIsDrawnNext)
{
    scene->frame();
    std::thread([&] { scene->preview->previewLayer().enqueueFrame(stripedFrame(8, 8, 8, { blue })); }).join();
    scene->frame();
    EXPECT_EQ(scene->draws, 2);
    EXPECT_TRUE(near(scene->at({ 50, 50 }), blue));
}

// Marks are per tree: changes to views outside the window, hidden previews' frames, and a view
// after it left the window draw nothing; a navigation item, which knows no view, marks every tree.
TEST_F(RedrawTest, ChangesOutsideWhatTheWindowShowsDrawNothing)
{
    auto elsewhere = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    auto child = addView(elsewhere, Rect::make(0, 0, 10, 10), red);
    scene->frame();
    child->setBackgroundColor(color(blue));
    elsewhere->setFrame(Rect::make(5, 5, 50, 50));
    scene->box->removeFromSuperview();
    scene->frame();
    EXPECT_EQ(scene->draws, 2) << "only the removal is drawn";
    scene->box->setBackgroundColor(color(green));
    scene->preview->setHidden(true);
    scene->frame();
    scene->preview->previewLayer().enqueueFrame(stripedFrame(8, 8, 8, { green }));
    scene->frame();
    EXPECT_EQ(scene->draws, 3) << "only hiding the preview is drawn";

    NavigationItem item;
    item.setTitle("Settings");
    scene->frame();
    EXPECT_EQ(scene->draws, 4);
}

// A change made while a view drawn on its own (a host's overlay) was in another tree marked that
// tree, not the view's; the view is still stale once it is back on its own.
TEST_F(RedrawTest, ViewDrawnAloneIsStaleAfterVisitingAnotherTree)
{
    auto overlay = std::make_shared<View>(Rect::make(0, 0, 30, 30));
    auto inside = addView(overlay, Rect::make(0, 0, 30, 30), red);
    DrawingRecord drawn;
    ASSERT_TRUE(scene->renderer.render(*overlay, screenScale, &drawn));
    EXPECT_FALSE(WindowRenderer::needsDisplay(*overlay, screenScale, drawn));
    EXPECT_TRUE(WindowRenderer::needsDisplay(*overlay, 1, drawn)) << "another scale";

    scene->window->addSubview(overlay);
    inside->setBackgroundColor(color(blue));
    overlay->removeFromSuperview();
    EXPECT_TRUE(WindowRenderer::needsDisplay(*overlay, screenScale, drawn));
}
