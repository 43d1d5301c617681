// The fixture scene drawn by WindowRenderer, checked by the colour of chosen pixels.

#include "Kit/Imaging/Image.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Tests/Render/RenderTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

using namespace kit;
using namespace kit::testing;

namespace {

constexpr double sceneScale = 2;

// A 200 × 200 point white root holding one of each kind of view the renderer treats specially.
struct Scene {
    std::shared_ptr<View> root = std::make_shared<View>(Rect::make(0, 0, 200, 200));
    std::shared_ptr<View> card;
    std::shared_ptr<PreviewLikeView> preview;

    Scene()
    {
        root->setBackgroundColor(color(white));

        // Rounded (20), bordered (4, blue), clipping; its green child hangs over its right and
        // bottom edges.
        card = addView(root, Rect::make(10, 10, 80, 60), red);
        card->layer().setCornerRadius(20);
        card->layer().setBorderWidth(4);
        card->layer().setBorderColor(color(blue));
        card->setClipsToBounds(true);
        addView(card, Rect::make(50, 30, 60, 60), green);

        // 60 × 20 at centre (140, 50), a quarter turn; a yellow mark on its left end.
        auto turned = addView(root, Rect::make(110, 40, 60, 20), black);
        addView(turned, Rect::make(0, 0, 10, 20), yellow);
        turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));

        // Half transparent: blue with an opaque red child over its right half.
        auto faded = addView(root, Rect::make(10, 110, 40, 40), blue);
        addView(faded, Rect::make(20, 0, 20, 40), red);
        faded->setAlpha(0.5);

        // Hidden, and a visible child of a hidden view.
        addView(root, Rect::make(60, 110, 20, 20), black)->setHidden(true);
        auto hiddenParent = addView(root, Rect::make(60, 140, 20, 20), std::nullopt);
        hiddenParent->setHidden(true);
        addView(hiddenParent, Rect::make(0, 0, 20, 20), black);

        // A 4 × 2 pixel image at scale 2 (2 × 1 points): red left half, green right half.
        auto pixels = Bitmap::create(4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels->setPixel(x, y, x < 2 ? Bitmap::Pixel { 0, 0, 255, 255 } : Bitmap::Pixel { 0, 255, 0, 255 });
        auto image = std::make_shared<ImageView>(Image::create(std::move(pixels), 2));
        image->setFrame(Rect::make(100, 110, 60, 40));
        image->setContentMode(ContentMode::scaleAspectFit);
        root->addSubview(image);

        // A portrait preview (20 × 40) of a landscape 40 × 20 frame: stripes red, green, blue,
        // yellow, 10 pixels each. Aspect fill shows the middle half: green then blue.
        preview = std::make_shared<PreviewLikeView>(Rect::make(10, 155, 20, 40));
        preview->previewLayer().setVideoGravity(LayerVideoGravity::resizeAspectFill);
        preview->previewLayer().enqueueFrame(stripedFrame(40, 20, 10, { red, green, blue, yellow }));
        root->addSubview(preview);
    }
};

class SceneRenderTest : public KitTest {
protected:
    WindowRenderer renderer;
};

struct Probe {
    const char* what;
    Point point;
    RGB expected;
};

TEST_F(SceneRenderTest, EachViewDrawsWhereAndAsItsModelSays)
{
    Scene scene;
    auto bitmap = renderer.render(*scene.root, sceneScale);
    ASSERT_TRUE(bitmap);
    const Probe probes[] = {
        { "card background", { 30, 30 }, red },
        { "card border on the top edge", { 50, 12 }, blue },
        { "card's rounded corner cut away", { 12, 12 }, white },
        { "clipped child inside the card", { 70, 50 }, green },
        { "clipped child right of the card", { 100, 50 }, white },
        { "clipped child below the card", { 70, 80 }, white },
        { "card border above its child", { 88, 50 }, blue },
        { "turned view where the turn puts it", { 140, 70 }, black },
        { "turned view's left end, now on top", { 140, 24 }, yellow },
        { "turned view's unturned place", { 115, 50 }, white },
        { "faded view over white", { 15, 130 }, { 127, 127, 255 } },
        // Faded as a group: the child covers its parent rather than mixing with it.
        { "faded view's opaque child", { 45, 130 }, { 255, 127, 127 } },
        { "hidden view", { 70, 120 }, white },
        { "child of a hidden view", { 70, 150 }, white },
        { "image's left half, fitted", { 110, 130 }, red },
        { "image's right half, fitted", { 150, 130 }, green },
        { "above the fitted image", { 130, 112 }, white },
        { "preview's left half: the frame's second stripe", { 14, 175 }, green },
        { "preview's right half: the frame's third stripe", { 26, 175 }, blue },
        { "left of the preview: cropped", { 8, 175 }, white },
        { "right of the preview: cropped", { 32, 175 }, white },
    };
    for (auto& probe : probes)
        EXPECT_TRUE(near(pixelAt(*bitmap, probe.point, sceneScale), probe.expected)) << probe.what;
}

TEST_F(SceneRenderTest, ScaleMultipliesThePixelSizeAndKeepsThePicture)
{
    Scene scene;
    for (double scale : { 1.0, 2.0, 3.0 }) {
        auto bitmap = renderer.render(*scene.root, scale);
        ASSERT_TRUE(bitmap) << scale;
        EXPECT_EQ(bitmap->width(), int(200 * scale));
        EXPECT_EQ(bitmap->height(), int(200 * scale));
        EXPECT_TRUE(near(pixelAt(*bitmap, { 30, 30 }, scale), red)) << scale;
        EXPECT_TRUE(near(pixelAt(*bitmap, { 100, 50 }, scale), white)) << scale;
    }
    EXPECT_FALSE(renderer.render(*scene.root, 0));
    EXPECT_FALSE(renderer.render(*scene.root, -1));
}

// A view flattened by its transform, placed nowhere or of unknown alpha is left out; an unknown
// corner radius or border width counts as none. The rest is drawn.
TEST_F(SceneRenderTest, DegenerateGeometryLeavesOnlyThatViewOut)
{
    Scene scene;
    scene.card->setTransform(AffineTransform::scale(0, 1));
    auto nowhere = addView(scene.root, Rect::make(0, 0, 10, 10), black);
    nowhere->setCenter({ std::nan(""), 5 });
    auto unknownAlpha = addView(scene.root, Rect::make(150, 160, 40, 30), black);
    unknownAlpha->setAlpha(std::nan(""));
    auto unknownCorners = addView(scene.root, Rect::make(150, 160, 40, 30), black);
    unknownCorners->layer().setCornerRadius(std::nan(""));
    unknownCorners->layer().setBorderWidth(std::numeric_limits<double>::infinity());
    unknownCorners->setBackgroundColor(color(green));
    auto bitmap = renderer.render(*scene.root, sceneScale);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 30, 30 }, sceneScale), white));
    EXPECT_TRUE(near(pixelAt(*bitmap, { 140, 70 }, sceneScale), black)) << "the turned view is still drawn";
    EXPECT_TRUE(near(pixelAt(*bitmap, { 170, 175 }, sceneScale), green)) << "square corners, no border";
}

// The root's own centre and transform place it in its superview; a render of it alone ignores them.
TEST_F(SceneRenderTest, RenderingAViewAloneDrawsItInItsOwnBounds)
{
    Scene scene;
    scene.card->setTransform(AffineTransform::rotation(1));
    auto bitmap = renderer.render(*scene.card, 1);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 80);
    EXPECT_EQ(bitmap->height(), 60);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 20, 30 }, 1), red));
    EXPECT_TRUE(near(pixelAt(*bitmap, { 40, 1 }, 1), blue));
    EXPECT_EQ(bitmap->pixel(0, 0).a, 0) << "transparent outside the rounded corner";
}

struct GravityCase {
    const char* name;
    LayerVideoGravity gravity;
    RGB left;   // at x = 2 of the 20-point-wide preview, mid height
    RGB right;  // at x = 18
    RGB top;    // at (3, 2)
};

// The 40 × 20 frame in the 20 × 40 preview under each gravity.
TEST_F(SceneRenderTest, PreviewFrameFollowsTheVideoGravity)
{
    const GravityCase cases[] = {
        { "aspect fill: the middle half, full height", LayerVideoGravity::resizeAspectFill, green, blue, green },
        { "aspect fit: all four stripes, letterboxed", LayerVideoGravity::resizeAspect, red, yellow, white },
        { "resize: all four stripes, stretched", LayerVideoGravity::resize, red, yellow, red },
    };
    for (auto& c : cases) {
        Scene scene;
        scene.preview->previewLayer().setVideoGravity(c.gravity);
        auto bitmap = renderer.render(*scene.root, sceneScale);
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(near(pixelAt(*bitmap, { 12, 175 }, sceneScale), c.left)) << c.name;
        EXPECT_TRUE(near(pixelAt(*bitmap, { 28, 175 }, sceneScale), c.right)) << c.name;
        EXPECT_TRUE(near(pixelAt(*bitmap, { 13, 157 }, sceneScale), c.top)) << c.name;
    }
}

// The newest frame handed over is the one drawn; a preview without a frame draws nothing.
TEST_F(SceneRenderTest, PreviewDrawsItsNewestFrameOnly)
{
    Scene scene;
    scene.preview->previewLayer().enqueueFrame(stripedFrame(40, 20, 10, { yellow }));
    auto bitmap = renderer.render(*scene.root, sceneScale);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 20, 175 }, sceneScale), yellow));

    scene.preview->previewLayer().enqueueFrame(nullptr);
    bitmap = renderer.render(*scene.root, sceneScale);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 20, 175 }, sceneScale), white));
}

}

namespace {

// A frame shrunk four times: each screen pixel is the mean of the four frame columns under it
// (black, white, white, white: 3/4 grey), not whichever column a single sample falls on.
TEST_F(SceneRenderTest, ShrunkenFrameShowsTheMeanOfThePixelsUnderEachScreenPixel)
{
    auto preview = std::make_shared<PreviewLikeView>(Rect::make(0, 0, 16, 4));
    preview->previewLayer().setVideoGravity(LayerVideoGravity::resize);
    preview->previewLayer().enqueueFrame(stripedFrame(64, 16, 1, { black, white, white, white }));
    auto bitmap = renderer.render(*preview, 1);
    ASSERT_TRUE(bitmap);
    for (int x = 1; x < 15; ++x)
        EXPECT_TRUE(near(pixelAt(*bitmap, { x + 0.5, 2 }, 1), { 191, 191, 191 }, 4)) << "x = " << x;
}

struct TintCase {
    const char* name;
    ImageRenderingMode mode;
    Button::Type inButton; // custom: in a plain image view
    RGB expected;
};

// A template image is its tint wherever it is opaque; an original one keeps its colours.
TEST_F(SceneRenderTest, TemplateImagesTakeTheTintColour)
{
    const TintCase cases[] = {
        { "template in an image view", ImageRenderingMode::alwaysTemplate, Button::Type::custom, red },
        { "original in an image view", ImageRenderingMode::alwaysOriginal, Button::Type::custom, green },
        { "automatic in an image view", ImageRenderingMode::automatic, Button::Type::custom, green },
        { "automatic in a system button", ImageRenderingMode::automatic, Button::Type::system, red },
        { "original in a system button", ImageRenderingMode::alwaysOriginal, Button::Type::system, green },
    };
    for (auto& c : cases) {
        auto ground = std::make_shared<View>(Rect::make(0, 0, 20, 20));
        ground->setBackgroundColor(color(white));
        ground->setTintColor(color(red));
        auto pixels = Bitmap::create(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                pixels->setPixel(x, y, x < 5 ? Bitmap::Pixel { 0, 255, 0, 255 } : Bitmap::Pixel {});
        auto image = Image::create(std::move(pixels))->withRenderingMode(c.mode);
        if (c.inButton == Button::Type::system) {
            auto button = std::make_shared<Button>(Button::Type::system, ground->bounds());
            button->setImage(image);
            ground->addSubview(button);
            button->layoutIfNeeded();
        } else {
            auto view = std::make_shared<ImageView>(image);
            view->setFrame(ground->bounds());
            ground->addSubview(view);
        }
        auto bitmap = renderer.render(*ground, 1);
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(near(pixelAt(*bitmap, { 4, 10 }, 1), c.expected)) << c.name;
        EXPECT_TRUE(near(pixelAt(*bitmap, { 16, 10 }, 1), white)) << c.name << ": the transparent half";
    }
}

// A white icon on a white picture reads by its shadow: the shape of what the view draws (here only
// its opaque left half), blurred, moved by the offset, under the view; none at opacity 0.
TEST_F(SceneRenderTest, ShadowFollowsTheShapeDrawnAndItsOffset)
{
    auto render = [&](double opacity) {
        auto ground = std::make_shared<View>(Rect::make(0, 0, 60, 60));
        ground->setBackgroundColor(color(white));
        auto icon = std::make_shared<View>(Rect::make(20, 20, 20, 20));
        addView(icon, Rect::make(0, 0, 10, 20), white);
        icon->layer().setShadowOpacity(opacity);
        icon->layer().setShadowOffset({ 0, 4 });
        icon->layer().setShadowRadius(2);
        ground->addSubview(icon);
        return renderer.render(*ground, sceneScale);
    };
    auto plain = render(0);
    auto shaded = render(1);
    ASSERT_TRUE(plain && shaded);
    EXPECT_TRUE(near(pixelAt(*plain, { 25, 42 }, sceneScale), white)) << "no shadow at opacity 0";
    EXPECT_TRUE(near(pixelAt(*shaded, { 25, 30 }, sceneScale), white)) << "the view itself on top";
    RGB below = pixelAt(*shaded, { 25, 42 }, sceneScale);
    EXPECT_LT(below.r, 160) << "the shadow falls 4 points down, under the drawn half: " << below;
    EXPECT_EQ(below.r, below.b) << "black shadow";
    EXPECT_TRUE(near(pixelAt(*shaded, { 36, 42 }, sceneScale), white, 20)) << "nothing under the half that draws nothing";
    EXPECT_TRUE(near(pixelAt(*shaded, { 25, 12 }, sceneScale), white)) << "nothing above: the shadow moved down";
    RGB edge = pixelAt(*shaded, { 25, 45 }, sceneScale);
    EXPECT_GT(edge.r, below.r) << "blurred at the edge";
    EXPECT_LT(edge.r, 255) << "blurred at the edge";
}

// An image shrunk as much keeps its transparency: half-transparent red over white is pink.
TEST_F(SceneRenderTest, ShrunkenImageKeepsItsTransparency)
{
    auto ground = std::make_shared<View>(Rect::make(0, 0, 8, 8));
    ground->setBackgroundColor(color(white));
    auto pixels = Bitmap::create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels->setPixel(x, y, { 0, 0, 128, 128 });
    auto image = std::make_shared<ImageView>(Image::create(std::move(pixels)));
    image->setFrame(ground->bounds());
    ground->addSubview(image);
    auto bitmap = renderer.render(*ground, 1);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 4, 4 }, 1), { 255, 127, 127 }));
}

}

namespace {

// The capture engine hands frames to a preview layer on its own thread while the main thread
// draws: every drawing shows one whole frame.
TEST_F(SceneRenderTest, FramesHandedOverOnAnotherThreadWhileDrawing)
{
    Scene scene;
    auto greenFrame = stripedFrame(40, 20, 40, { green });
    auto blueFrame = stripedFrame(40, 20, 40, { blue });
    auto& layer = scene.preview->previewLayer();
    layer.enqueueFrame(blueFrame);
    std::thread camera([&] {
        for (int i = 0; i < 500; ++i)
            layer.enqueueFrame(i % 2 ? greenFrame : blueFrame);
    });
    for (int i = 0; i < 50; ++i) {
        auto bitmap = renderer.render(*scene.preview, 1);
        ASSERT_TRUE(bitmap);
        RGB top = pixelAt(*bitmap, { 10, 5 }, 1), bottom = pixelAt(*bitmap, { 10, 35 }, 1);
        EXPECT_TRUE(near(top, green) || near(top, blue)) << top;
        EXPECT_TRUE(near(bottom, top, 0)) << "one frame from top to bottom";
    }
    camera.join();
}

}
