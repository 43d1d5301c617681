/*
 * Tests how ImageAssetLocator reads an @Nx scale from a file name and picks the file in a folder
 * that best fits a display scale. It also tests ImageCoder::imageNamed, which loads the chosen PNG
 * as an Image carrying the requested name and the file's scale. The files live in the sandbox that
 * the KitTest fixture provides.
 */
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageAssetLocator.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Tests/Imaging/TestBitmaps.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <optional>

using kit::ImageAssetLocator;
using kit::ImageCoder;

namespace {

class ImageAssetLocatorTest : public kit::testing::KitTest {
protected:
    // A PNG of `side` × `side` pixels under `fileName`.
    void addPNG(const std::string& fileName, int side = 6)
    {
        // positionBitmap gives the PNG real pixel content, so imageNamed has something to decode.
        ASSERT_TRUE(ImageCoder::writePNG(*kit::testing::positionBitmap(side, side), sandboxRoot() / fileName));
    }
};

}

TEST(ImageAssetLocator, ScaleOfFileName)
{
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("startRecord.png"), 1);
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("/a/b/startRecord@2x.png"), 2);
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("torchOn@3x.jpg"), 3);
    // Only an @ followed by a positive whole number and x right before the extension counts;
    // anything else, such as @home, @0x or @2xx, means scale 1.
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("mail@home.png"), 1);
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("odd@x.png"), 1);
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("odd@0x.png"), 1);
    EXPECT_EQ(ImageAssetLocator::scaleOfFileName("odd@2xx.png"), 1);
}

TEST_F(ImageAssetLocatorTest, BestFileForTheDisplayScale)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string asked;
        double displayScale;
        std::optional<std::string> expected;
    };
    // The order of preference is the exact scale, else the smallest larger one, else the largest
    // smaller one. Other names sharing a prefix, a mismatched extension and an empty name all give
    // nothing.
    const Case cases[] = {
        { "exact 2x", { "a.png", "a@2x.png", "a@3x.png" }, "a", 2, "a@2x.png" },
        { "exact 3x", { "a.png", "a@2x.png", "a@3x.png" }, "a", 3, "a@3x.png" },
        { "exact 1x", { "a.png", "a@2x.png", "a@3x.png" }, "a", 1, "a.png" },
        { "larger rather than smaller", { "a.png", "a@3x.png" }, "a", 2, "a@3x.png" },
        { "largest when all are smaller", { "a.png", "a@2x.png" }, "a", 3, "a@2x.png" },
        { "name with extension", { "default.png", "default@2x.png" }, "default.png", 2, "default@2x.png" },
        { "JPEG asset", { "photo@2x.jpg" }, "photo", 2, "photo@2x.jpg" },
        { "extension given must match", { "photo@2x.jpg" }, "photo.png", 2, std::nullopt },
        { "other names do not count", { "ab@2x.png", "a-b.png" }, "a", 2, std::nullopt },
        { "empty name", { "a.png" }, "", 1, std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets its own folder named after it, so the files of one case cannot match in
        // another.
        auto folder = sandboxRoot() / test.name;
        ASSERT_TRUE(kit::FileManager::createDirectory(folder));
        for (const auto& file : test.files)
            ASSERT_TRUE(kit::FileManager::writeAtomically(folder / file, std::string_view("x")));

        auto match = ImageAssetLocator::bestFile(folder, test.asked, test.displayScale);
        ASSERT_EQ(match.has_value(), test.expected.has_value());
        if (match) {
            EXPECT_EQ(match->path, folder / *test.expected);
            EXPECT_EQ(match->scale, ImageAssetLocator::scaleOfFileName(*test.expected));
        }
    }
}

TEST_F(ImageAssetLocatorTest, ImageNamedCarriesNameAndScale)
{
    addPNG("startRecord.png", 30);
    addPNG("startRecord@2x.png", 60);
    addPNG("startRecord@3x.png", 90);

    // Asking for scale 3 picks the 90-pixel @3x file, which at scale 3 is 30 × 30 points.
    auto image = ImageCoder::imageNamed(sandboxRoot(), "startRecord", 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), "startRecord");
    EXPECT_EQ(image->scale(), 3);
    EXPECT_EQ(image->size(), (kit::Size { 30, 30 }));
    EXPECT_EQ(image->bitmap()->width(), 90);

    // A missing asset is the caller's business: nothing, and nothing printed.
    EXPECT_FALSE(ImageCoder::imageNamed(sandboxRoot(), "stopRecord", 3));
    EXPECT_TRUE(consoleLines().empty());
}
