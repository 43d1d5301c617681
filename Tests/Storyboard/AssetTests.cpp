/*
 * Checks that images, colours and system symbols load by name from a bundle, and that bad files or
 * bad names give nothing and log the expected number of console lines. The two helpers read an
 * image's bitmap pixel by pixel, and the tests use them to show that a loaded image is really
 * drawn and is white on transparent. Before each load, the tests set the main screen's scale,
 * because the scale of the image that comes back must match it. Each failure case clears the
 * console first, so only that lookup's lines are counted.
 */
#include "Tests/Storyboard/StoryboardTestSupport.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Storyboards/ColorAssets.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"

#include <cmath>

using namespace kit;
using namespace kit::testing;

namespace {

// The shipped app resources, taken from a build macro and shared by the tests that load real
// assets.
const std::filesystem::path appResources = DUVIK_APP_RESOURCES;

// Counts the pixels whose alpha is above 128. For example, a 2×2 bitmap with alphas 0, 100, 129
// and 255 gives 2. The bitmap is dereferenced without a check, so callers assert that the image
// exists first.
int opaquePixels(const Image& image)
{
    const Bitmap& bitmap = *image.bitmap();
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            count += bitmap.pixel(x, y).a > 128;
    }
    return count;
}

// Premultiplied white at any coverage: every colour component equals alpha.
bool isWhiteOnTransparent(const Image& image)
{
    // Returns false at the first pixel where any colour component differs from alpha. For example,
    // (10,10,10,10) passes and (255,0,0,255) fails. A bitmap with no pixels passes.
    const Bitmap& bitmap = *image.bitmap();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            auto pixel = bitmap.pixel(x, y);
            if (pixel.r != pixel.a || pixel.g != pixel.a || pixel.b != pixel.a)
                return false;
        }
    }
    return true;
}

}

// Every image the design names ships at @2x and @3x, as white glyphs on transparent.
TEST_F(StoryboardTest, TheShippedImagesLoadByNameAtTheScreenScale)
{
    // "default.png" keeps its extension, so a name may carry one, and image->name() must return it
    // exactly as given.
    const char* names[] = { "adjustOff", "adjustOn", "lightOff", "lightOn", "pipOff", "pipOn", "startRecord", "stopRecord", "torchOff",
        "torchOn", "photo", "pipSize", "settings", "swapCamera", "zoom", "continueImage", "default.png" };
    Bundle app(appResources);
    // The screen scale is set before each lookup, and each image's scale must equal it, so both
    // the 2 and 3 variants have to resolve.
    for (double scale : { 2.0, 3.0 }) {
        Screen::main().setScale(scale);
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            auto image = ImageAssets::named(name, app);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->scale(), scale);
            EXPECT_EQ(image->name(), name);
            // The pixel width is the point width times the scale. For example, an image 24 points
            // wide at scale 3 is 72 pixels wide.
            EXPECT_EQ(image->pixelSize().width, image->size().width * scale);
            EXPECT_GT(opaquePixels(*image), 0) << "drawn, not empty";
            EXPECT_TRUE(isWhiteOnTransparent(*image));
        }
    }
    // Loading every shipped image must not log anything at either scale.
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(StoryboardTest, ImagesThatAreMissingDamagedOrOutsideTheFolderGiveNothing)
{
    // The two files written below go under the root that copyOf returns, and the Bundle is built
    // over that root.
    auto bundleRoot = copyOf(STORYBOARD_TEST_RESOURCES, "Bundle");
    auto images = bundleRoot / "Images";
    // This file exists under the right name and suffix, but its contents cannot be decoded as an
    // image.
    ASSERT_TRUE(FileManager::writeAtomically(images / "broken@3x.png", std::string_view("\x89PNG\r\n\x1a\nthis is not the rest of a PNG")));
    // This file lies at the bundle root, outside Images, so names that climb out of the folder
    // have something to find.
    ASSERT_TRUE(FileManager::writeAtomically(bundleRoot / "secret.png", std::string_view("outside")));
    Bundle bundle(bundleRoot);
    struct Case {
        const char* name;
        size_t lines;
    };
    // A plain name with no file is silent (0 lines), which leaves reporting to the caller. A
    // broken file, a name with "..", an absolute path and an empty name each log exactly one line.
    const Case cases[] = { { "absent", 0 }, { "broken", 1 }, { "../secret", 1 }, { "../secret.png", 1 }, { "/etc/passwd", 1 }, { "", 1 } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        console().clear();
        EXPECT_FALSE(ImageAssets::named(entry.name, bundle));
        EXPECT_EQ(consoleLines().size(), entry.lines);
    }
}

TEST_F(StoryboardTest, ColoursByNameCarryTheirName)
{
    // Components are stored as fractions of 255. For example, a green of 128 becomes 128/255,
    // about 0.502.
    auto accent = ColorAssets::named("accent", sampleBundle);
    ASSERT_TRUE(accent);
    EXPECT_TRUE(accent->sameComponents(Color::rgb(1, 128.0 / 255, 0, 1)));
    EXPECT_EQ(accent->name, "accent");
    // The result is dereferenced without a check, so the sample bundle must define "shade".
    EXPECT_EQ(ColorAssets::named("shade", sampleBundle)->alpha, 0.5);
    EXPECT_FALSE(ColorAssets::named("unknown", sampleBundle));
    EXPECT_TRUE(consoleLines().empty()) << "an unknown name is for the caller to report";

    // The colours the app's storyboards use must all be present in the shipped resources.
    Bundle app(appResources);
    for (const char* name : { "gray2", "gray3", "main" })
        EXPECT_TRUE(ColorAssets::named(name, app)) << name;
}

TEST_F(StoryboardTest, DamagedColourFilesGiveNothingAndOneLine)
{
    struct Case {
        const char* name;
        const char* text; // nullptr: no Colors.json at all
    };
    // The cases are: no file, unparsable JSON, a top-level array, a missing blue, a component
    // above 255, alpha above 1, and an entry given as a string. Each of these gives no colour and
    // exactly one line.
    const Case cases[] = {
        { "no file", nullptr },
        { "not JSON", "{ \"main\": " },
        { "not an object", "[]" },
        { "component missing", R"({ "main": { "red": 1, "green": 2 } })" },
        { "component out of range", R"({ "main": { "red": 1, "green": 2, "blue": 256 } })" },
        { "alpha out of range", R"({ "main": { "red": 1, "green": 2, "blue": 3, "alpha": 1.5 } })" },
        { "entry not an object", R"({ "main": "#ff0000" })" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case gets its own root, named after the case, so one case's Colors.json never
        // reaches the next.
        Bundle bundle(emptyBundleRoot(entry.name));
        if (entry.text) {
            ASSERT_TRUE(FileManager::writeAtomically(bundle.resourceDirectory() / "Colors.json", std::string_view(entry.text)));
        }
        console().clear();
        EXPECT_FALSE(ColorAssets::named("main", bundle));
        EXPECT_EQ(consoleLines().size(), 1u);
    }
    console().clear();
    // A name with ".." is refused with its own message, which quotes the name rather than a file.
    EXPECT_FALSE(ColorAssets::named("../main", sampleBundle));
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Colour name is not a plain name: '../main'" });
}

TEST_F(StoryboardTest, SystemSymbolsAreDrawnAtTheScreenScale)
{
    // Symbols have a fixed 24-point size, so their bitmap width follows the scale: 24, 48 and 72
    // pixels.
    for (double scale : { 1.0, 2.0, 3.0 }) {
        Screen::main().setScale(scale);
        for (const char* name : { "camera", "mic", "bell.badge" }) {
            SCOPED_TRACE(name);
            auto symbol = ImageAssets::systemNamed(name);
            ASSERT_TRUE(symbol);
            EXPECT_EQ(symbol->name(), name);
            EXPECT_EQ(symbol->scale(), scale);
            EXPECT_EQ(symbol->size(), (Size { 24, 24 }));
            EXPECT_EQ(symbol->bitmap()->width(), int(24 * scale));
            // There must be more opaque pixels than one row is wide, so the symbol holds a real
            // glyph and not a few stray pixels.
            EXPECT_GT(opaquePixels(*symbol), symbol->bitmap()->width()) << "a glyph, not a speck";
            // The bottom-left corner pixel must be fully transparent, so the glyph does not fill
            // the whole bitmap.
            EXPECT_EQ(symbol->bitmap()->pixel(0, symbol->bitmap()->height() - 1).a, 0) << "transparent around the glyph";
        }
    }
    // A name the symbol set does not draw, and an empty name, both give nothing.
    EXPECT_FALSE(ImageAssets::systemNamed("camera.fill"));
    EXPECT_FALSE(ImageAssets::systemNamed(""));
}
