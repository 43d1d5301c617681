#include "Classes/Capture/DocumentManager.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <jpeglib.h>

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

// A plain grey JPEG of the given size, written a row at a time so that the test never holds the
// picture: what a thumbnail file declaring a huge size would be.
void writeLargeJPEG(const std::filesystem::path& path, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3, 128);
    JSAMPROW rows[] = { row.data() };
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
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

TEST_F(DocumentManagerTest, ConcurrentStoresLeaveOneWholeThumbnailAndLoadsNeverMissIt)
{
    // The data output queue stores a recording's first frame while the main thread stores a photo.
    manager.saveThumbnail(halves(64, 128));
    auto store = [this](int width, int height) {
        for (int i = 0; i < 10; ++i)
            manager.saveThumbnail(halves(width, height));
    };
    std::thread recording(store, 64, 128), photo(store, 30, 10);
    // Meanwhile the screen loads: it finds the old thumbnail or the new one, never a gap.
    for (int i = 0; i < 20; ++i) {
        auto side = manager.loadThumbnail()->pixelSize().width;
        EXPECT_TRUE(side == 64 || side == 10) << "loaded a " << side << " pixel square";
    }
    recording.join();
    photo.join();
    EXPECT_EQ(consoleLines(), std::vector<std::string>(21, "file saved"));
    auto image = kit::ImageCoder::readFile(DocumentManager::thumbnailPath());
    ASSERT_NE(image, nullptr);
    auto size = image->pixelSize();
    EXPECT_TRUE(size == (kit::Size { 64, 128 }) || size == (kit::Size { 30, 10 }));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kit::Sandbox::documentsDirectory()), std::filesystem::directory_iterator()), 1);
}

TEST_F(DocumentManagerTest, AThumbnailFileDeclaringAHugePictureIsDecodedNoLargerThanShown)
{
    // 8192 x 8192 would take 256 MB decoded and as much again cropped; scaled by an eighth while
    // decoding it takes 4 MB.
    writeLargeJPEG(DocumentManager::thumbnailPath(), 8192, 8192);
    auto loaded = manager.loadThumbnail();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->pixelSize(), (kit::Size { 1024, 1024 }));
    auto pixel = loaded->bitmap()->pixel(512, 512);
    EXPECT_NEAR(pixel.g, 128, 2);

    // A picture that is already small enough keeps its size.
    manager.saveThumbnail(halves(600, 2000));
    EXPECT_EQ(manager.loadThumbnail()->pixelSize(), (kit::Size { 600, 600 }));
}
