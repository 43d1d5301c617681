#include "Classes/Capture/DocumentManager.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A picture whose top half is red and bottom half blue, so a crop's place shows.
std::shared_ptr<const kit::Image> halves(int width, int height, double scale = 1, kit::ImageOrientation orientation = kit::ImageOrientation::up)
{
    auto bitmap = kit::Bitmap::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setPixel(x, y, y < height / 2 ? kit::Bitmap::Pixel { 0, 0, 255, 255 } : kit::Bitmap::Pixel { 255, 0, 0, 255 });
    return kit::Image::create(bitmap, scale, orientation);
}

class DocumentManagerTest : public kit::testing::KitTest {
protected:
    DocumentManager manager;
};

}

TEST_F(DocumentManagerTest, SquareCropIsTheCentredSquareInPixels)
{
    struct Case {
        const char* name;
        int width, height;
        double scale;
        int side;
    };
    const Case cases[] = {
        { "portrait frame", 1080, 1920, 1, 1080 },
        { "landscape frame", 1920, 1080, 1, 1080 },
        { "at scale 2", 200, 400, 2, 200 },
        { "square", 50, 50, 1, 50 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = manager.squareCrop(halves(c.width, c.height, c.scale, kit::ImageOrientation::left));
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->pixelSize(), (kit::Size { double(c.side), double(c.side) }));
        EXPECT_EQ(square->orientation(), kit::ImageOrientation::left);
        EXPECT_EQ(square->scale(), 1);
        // Centred: the picture's middle (red above, blue below) is the square's middle, so a
        // 1080 × 1920 frame keeps rows 420 to 1500.
        auto& bitmap = *square->bitmap();
        EXPECT_EQ(bitmap.pixel(0, c.side / 2 - 1).r, 255);
        EXPECT_EQ(bitmap.pixel(0, c.side / 2).b, 255);
    }
}

TEST_F(DocumentManagerTest, StoredThumbnailIsReadBackAsJPEGSquare)
{
    manager.saveThumbnail(halves(64, 128));
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "file saved" }));
    auto path = DocumentManager::thumbnailPath();
    EXPECT_EQ(path.filename(), "test.png");
    auto bytes = kit::FileManager::contentsOfFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(kit::ImageCoder::formatOf(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())), kit::ImageCoder::Format::jpeg);

    auto loaded = manager.loadThumbnail();
    EXPECT_EQ(loaded->pixelSize(), (kit::Size { 64, 64 }));

    // Every store replaces the one file.
    manager.saveThumbnail(halves(30, 10));
    EXPECT_EQ(manager.loadThumbnail()->pixelSize(), (kit::Size { 10, 10 }));
}

TEST_F(DocumentManagerTest, AFailedStoreSaysWhyAndLoadsFallBackToThePlaceholder)
{
    // Documents is a plain file, so nothing can be written below it.
    auto documents = kit::Sandbox::root() / "Documents";
    std::filesystem::remove_all(documents);
    std::ofstream(documents) << "not a folder";
    manager.saveThumbnail(halves(8, 8));
    // Kit says it could not make the folder; the store then says why it could not write.
    auto lines = consoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("error saving file: ", 0), 0u) << lines.back();
    EXPECT_FALSE(kit::FileManager::fileExists(DocumentManager::thumbnailPath()));

    auto loaded = manager.loadThumbnail();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->pixelSize().width, loaded->pixelSize().height);
}
