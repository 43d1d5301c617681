/*
 * Tests ImageCoder together with JPEGCodec and PixelAlpha beneath it. The tests cover PNG and JPEG
 * round trips, the EXIF orientation number written into JPEGs, JPEG decoding scaled down by
 * libjpeg, and files read back by their content rather than their extension. They also hold the
 * rule that a refusal leaves no image and exactly one console line. Helpers in the anonymous
 * namespace build small sound PNG and JPEG byte strings and then damage them in place, locating
 * fields by the PNG and JPEG layouts, so each hostile case differs from a valid file in one known
 * way.
 */
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"
#include "Kit/Imaging/PixelAlpha.hpp"
#include "Tests/Imaging/TestBitmaps.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using kit::Bitmap;
using kit::FileManager;
using kit::Image;
using kit::ImageCoder;
using kit::ImageOrientation;
using kit::JPEGCodec;
using kit::testing::gradientBitmap;
using Bytes = std::vector<uint8_t>;

namespace {

// KitTest supplies the sandbox directory and the captured console lines these tests check.
class ImageCoderTest : public kit::testing::KitTest { };

// Where the TIFF block of the first EXIF segment starts; fails the test when there is none.
size_t tiffOffset(const Bytes& jpeg)
{
    const uint8_t header[] = { 'E', 'x', 'i', 'f', 0, 0 };
    auto found = std::search(jpeg.begin(), jpeg.end(), std::begin(header), std::end(header));
    EXPECT_NE(found, jpeg.end());
    // The returned index is just past the six-byte header, where the TIFF block's byte-order mark
    // sits.
    return size_t(found - jpeg.begin()) + sizeof header;
}

void putBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Most significant byte first: 100000, which is 0x000186A0, becomes 00 01 86 A0.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t crc32(const uint8_t* data, size_t size)
{
    // This is the CRC-32 that PNG chunks carry, computed bit by bit: start from all ones, shift
    // out each bit, and invert the result at the end.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

Bytes smallPNG()
{
    return *ImageCoder::encodePNG(*kit::testing::gradientBitmap(64, 64));
}

Bytes smallJPEG()
{
    // The hostile cases find both an EXIF segment and an FF C0 frame header in this encoding.
    return *ImageCoder::encodeJPEG(*Image::create(kit::testing::gradientBitmap(64, 64)), 0.9);
}

// A PNG whose header declares width × height, with a correct checksum so that only the size is wrong.
Bytes pngDeclaring(uint32_t width, uint32_t height)
{
    Bytes png = smallPNG();
    // The PNG layout puts an 8-byte signature first, then the header chunk: its length at 8, type
    // at 12, width at 16 and height at 20. After 13 bytes of data comes its checksum at 29,
    // computed over the 17 bytes of type and data.
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    putBigEndian32(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// A JPEG whose frame header (SOF0) declares width × height.
Bytes jpegDeclaring(uint16_t width, uint16_t height)
{
    Bytes jpeg = smallJPEG();
    const uint8_t sof[] = { 0xFF, 0xC0 };
    auto at = size_t(std::search(jpeg.begin(), jpeg.end(), std::begin(sof), std::end(sof)) - jpeg.begin());
    // Past the FF C0 marker come a two-byte length and one byte of precision, so the big-endian
    // height sits at bytes 5 and 6 and the width at bytes 7 and 8.
    jpeg[at + 5] = uint8_t(height >> 8);
    jpeg[at + 6] = uint8_t(height);
    jpeg[at + 7] = uint8_t(width >> 8);
    jpeg[at + 8] = uint8_t(width);
    return jpeg;
}

Bytes truncated(Bytes bytes)
{
    // This keeps the first half, rounded down: 1001 bytes become 500.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

}

TEST(PixelAlpha, UnpremultiplyThenPremultiplyGivesBackEveryValidValue)
{
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        // A premultiplied channel never exceeds its alpha, so only channel ≤ alpha is valid; each
        // such value must come back exactly, including alpha 0 with channel 0.
        for (unsigned channel = 0; channel <= alpha; ++channel) {
            auto straight = kit::PixelAlpha::unpremultiply(uint8_t(channel), uint8_t(alpha));
            ASSERT_EQ(kit::PixelAlpha::premultiply(straight, uint8_t(alpha)), channel) << "alpha " << alpha;
        }
    }
}

TEST_F(ImageCoderTest, PNGRoundTripKeepsEveryPixelTranslucentOnesIncluded)
{
    auto bitmap = kit::testing::positionBitmap(37, 21);
    // These corner pixels are translucent or fully transparent but are valid premultiplied values,
    // each channel at most its alpha, which the PixelAlpha test shows survive exactly.
    bitmap->setPixel(0, 0, { 0, 0, 0, 0 });
    bitmap->setPixel(1, 0, { 1, 0, 1, 1 });
    bitmap->setPixel(2, 0, { 10, 64, 128, 128 });
    bitmap->setPixel(3, 0, { 254, 3, 100, 254 });

    auto png = ImageCoder::encodePNG(*bitmap);
    ASSERT_TRUE(png);
    auto image = ImageCoder::decode(*png, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->orientation(), ImageOrientation::up);
    EXPECT_EQ(image->scale(), 2);
    // 37 × 21 pixels at scale 2 give 18.5 × 10.5 points.
    EXPECT_EQ(image->size(), (kit::Size { 18.5, 10.5 }));
    ASSERT_EQ(image->bitmap()->width(), 37);
    ASSERT_EQ(image->bitmap()->height(), 21);
    EXPECT_EQ(kit::testing::maximumDifference(*image->bitmap(), *bitmap), 0);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(ImageCoderTest, JPEGRoundTripKeepsThePictureWithinAFewLevels)
{
    auto bitmap = kit::testing::gradientBitmap(64, 48);
    auto best = ImageCoder::encodeJPEG(*Image::create(bitmap), 1.0);
    auto small = ImageCoder::encodeJPEG(*Image::create(bitmap), 0.2);
    ASSERT_TRUE(best && small);
    EXPECT_LT(small->size(), best->size());

    auto image = ImageCoder::decode(*best);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelSize(), (kit::Size { 64, 48 }));
    EXPECT_LE(kit::testing::maximumDifference(*image->bitmap(), *bitmap), 4);
    // JPEG carries no alpha, so decoded pixels are opaque.
    EXPECT_EQ(image->bitmap()->pixel(10, 10).a, 255);
    EXPECT_TRUE(consoleLines().empty());
}

// The pixels stay as they are; the tag travels as the EXIF standard numbers it.
TEST_F(ImageCoderTest, JPEGCarriesEachOrientationAsItsEXIFNumber)
{
    struct Case {
        ImageOrientation orientation;
        uint8_t exifValue;
    };
    const Case cases[] = {
        { ImageOrientation::up, 1 },
        { ImageOrientation::upMirrored, 2 },
        { ImageOrientation::down, 3 },
        { ImageOrientation::downMirrored, 4 },
        { ImageOrientation::leftMirrored, 5 },
        { ImageOrientation::right, 6 },
        { ImageOrientation::rightMirrored, 7 },
        { ImageOrientation::left, 8 },
    };
    auto bitmap = kit::testing::gradientBitmap(40, 30);
    for (const auto& test : cases) {
        SCOPED_TRACE(kit::imageOrientationName(test.orientation));
        // The pixels are the same in each case; only the orientation tag changes, and decode must
        // return it unchanged with the point size turned.
        auto jpeg = ImageCoder::encodeJPEG(*Image::create(bitmap, 1, test.orientation), 1.0);
        ASSERT_TRUE(jpeg);
        // Big-endian TIFF, IFD at 8, one entry: its value is the entry's ninth and tenth byte.
        EXPECT_EQ((*jpeg)[tiffOffset(*jpeg) + 8 + 2 + 9], test.exifValue);

        auto image = ImageCoder::decode(*jpeg);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->orientation(), test.orientation);
        EXPECT_EQ(image->pixelSize(), (kit::Size { 40, 30 }));
        EXPECT_EQ(image->size(), (kit::swapsWidthAndHeight(test.orientation) ? kit::Size { 30, 40 } : kit::Size { 40, 30 }));
    }
    EXPECT_TRUE(consoleLines().empty());
}

// The thumbnail is JPEG data in a file named .png: the content decides, the file is replaced whole.
TEST_F(ImageCoderTest, JPEGDecodesScaledDownToTheLeastSizeThatKeepsTheShortSide)
{
    // libjpeg scales by n/8: the smallest n whose short side is still at least the bound.
    struct Case {
        const char* name;
        int width, height, maximumShortSide;
        int decodedWidth, decodedHeight;
    } cases[] = {
        { "no bound", 400, 200, 0, 400, 200 },
        { "smaller than the bound", 30, 20, 50, 30, 20 },
        { "a quarter exactly", 400, 200, 50, 100, 50 },
        { "just above a quarter", 400, 200, 51, 150, 75 },
        { "an eighth at most", 800, 1600, 10, 100, 200 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is stored with orientation left, so the test checks that a scaled decode keeps
        // the tag and scales the stored, unturned sides.
        auto bytes = ImageCoder::encodeJPEG(*Image::create(gradientBitmap(c.width, c.height), 1, ImageOrientation::left), 1);
        ASSERT_TRUE(bytes);
        // readInfo gives the stored width and height, not the turned ones, together with the tag.
        auto info = JPEGCodec::readInfo(*bytes);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.orientation, ImageOrientation::left);
        // For 400 × 200 with bound 51, libjpeg tries n/8: n = 2 gives a short side of 50, under
        // 51, so n = 3 gives 150 × 75. For 800 × 1600 with bound 10, 1/8 already leaves 100, and
        // nothing goes below 1/8. A bound of 0 means full size.
        auto decoded = JPEGCodec::decode(*bytes, c.maximumShortSide);
        ASSERT_TRUE(decoded.bitmap) << decoded.error;
        EXPECT_EQ(decoded.bitmap->width(), c.decodedWidth);
        EXPECT_EQ(decoded.bitmap->height(), c.decodedHeight);
        EXPECT_EQ(decoded.orientation, ImageOrientation::left);
        // The same picture, smaller: the gradient's corners keep their colours.
        auto full = gradientBitmap(c.width, c.height);
        auto corner = decoded.bitmap->pixel(decoded.bitmap->width() - 1, decoded.bitmap->height() - 1);
        EXPECT_NEAR(corner.g, full->pixel(c.width - 1, c.height - 1).g, 12);
    }
    // Four 0xFF bytes lack the FF D8 start marker.
    EXPECT_EQ(JPEGCodec::readInfo(std::vector<uint8_t>(4, 0xFF)).error, "not a JPEG file");
}

TEST_F(ImageCoderTest, WrittenFilesReadBackByTheirContent)
{
    auto path = sandboxRoot() / "test.png";
    auto photo = Image::create(kit::testing::gradientBitmap(30, 20), 1, ImageOrientation::right);
    // These are JPEG bytes under a .png name, so readFile must go by the content. The content also
    // carries the right tag, so 30 × 20 pixels read as 20 × 30 points.
    ASSERT_TRUE(ImageCoder::writeJPEG(*photo, path, 1.0));
    auto jpeg = ImageCoder::readFile(path);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->orientation(), ImageOrientation::right);
    EXPECT_EQ(jpeg->size(), (kit::Size { 20, 30 }));

    ASSERT_TRUE(ImageCoder::writePNG(*kit::testing::positionBitmap(9, 6), sandboxRoot() / "icon@3x.png"));
    // The scale comes from the @3x in the name, giving 3 × 2 points; pixel (8, 5) holds 8, 5 and 8
    // + 5 = 13.
    auto png = ImageCoder::readFile(sandboxRoot() / "icon@3x.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->scale(), 3);
    EXPECT_EQ(png->size(), (kit::Size { 3, 2 }));
    EXPECT_EQ(png->bitmap()->pixel(8, 5), (Bitmap::Pixel { 8, 5, 13, 255 }));
    EXPECT_TRUE(consoleLines().empty());

    auto contents = FileManager::contentsOfDirectory(sandboxRoot());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->size(), 2u) << "no temporary file is left behind";
}

TEST_F(ImageCoderTest, WriteFailureReportsTheReasonWithoutPrinting)
{
    std::string error;
    auto image = Image::create(kit::testing::gradientBitmap(8, 8));
    // The missing directory makes the write fail; the reason goes into error and nothing reaches
    // the console.
    EXPECT_FALSE(ImageCoder::writeJPEG(*image, sandboxRoot() / "missing" / "test.png", 1.0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(ImageCoderTest, HostileFilesGiveNoImageAndOneLine)
{
    struct Case {
        const char* name;
        std::function<Bytes()> bytes;
        std::string line; // the console line, or its beginning when it ends with ": "
    };
    // Each case writes its bytes under hostile.png whatever their format, and the decoder picked
    // by content must refuse them with exactly one line. The size cases keep every checksum right,
    // so only the declared size differs from a sound file.
    const Case cases[] = {
        { "empty file", [] { return Bytes {}; }, "Could not decode image: no data" },
        { "garbage", [] { return Bytes { 'h', 'e', 'l', 'l', 'o', 0, 1, 2 }; }, "Could not decode image: unknown format" },
        { "PNG signature only", [] { auto png = smallPNG(); png.resize(8); return png; }, "Could not decode PNG image: " },
        { "truncated PNG", [] { return truncated(smallPNG()); }, "Could not decode PNG image: " },
        { "PNG header checksum wrong", [] { auto png = smallPNG(); png[17] ^= 1; return png; }, "Could not decode PNG image: " },
        { "PNG of 100000 x 100000", [] { return pngDeclaring(100000, 100000); }, "Could not decode PNG image: " },
        { "PNG over the pixel limit", [] { return pngDeclaring(16384, 16384); },
            "Could not decode PNG image: image of 16384 x 16384 pixels is too large" },
        { "JPEG start marker only", [] { return Bytes { 0xFF, 0xD8, 0xFF }; }, "Could not decode JPEG image: " },
        { "truncated JPEG", [] { return truncated(smallJPEG()); }, "Could not decode JPEG image: " },
        // A JPEG frame header holds 16-bit sizes: 65500 is the largest libjpeg itself accepts.
        { "JPEG of 65500 x 65500", [] { return jpegDeclaring(65500, 65500); },
            "Could not decode JPEG image: image of 65500 x 65500 pixels is too large" },
        { "EXIF IFD offset outside the segment", [] { auto jpeg = smallJPEG(); putBigEndian32(jpeg, tiffOffset(jpeg) + 4, 0xFFFFFF00); return jpeg; },
            "Could not decode JPEG image: corrupt EXIF data" },
        { "EXIF entry count past the segment", [] { auto jpeg = smallJPEG(); jpeg[tiffOffset(jpeg) + 8] = 0xFF; return jpeg; },
            "Could not decode JPEG image: corrupt EXIF data" },
        { "EXIF byte order unknown", [] { auto jpeg = smallJPEG(); jpeg[tiffOffset(jpeg)] = 'X'; return jpeg; },
            "Could not decode JPEG image: corrupt EXIF data" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Clearing the console for each case makes the count below cover only this case's line.
        console().clear();
        auto path = sandboxRoot() / "hostile.png";
        ASSERT_TRUE(FileManager::writeAtomically(path, test.bytes()));

        EXPECT_FALSE(ImageCoder::readFile(path));
        auto lines = consoleLines();
        ASSERT_EQ(lines.size(), 1u);
        // For prefix cases the reason after the colon is left open, but it must not be empty.
        if (test.line.ends_with(": ")) {
            EXPECT_TRUE(lines[0].starts_with(test.line)) << lines[0];
            EXPECT_GT(lines[0].size(), test.line.size()) << "the line gives a reason";
        } else {
            EXPECT_EQ(lines[0], test.line);
        }
    }
}

// Seeded damage to sound files: whatever the decoders make of it, they return, and a refusal is
// exactly one line. Run under the sanitizers this is what finds out-of-bounds reads.
TEST_F(ImageCoderTest, DamagedFilesGiveAnImageOrNothingAndOneLine)
{
    // A fixed seed makes every run damage the same bytes, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(1234);
    for (const auto& sound : { smallPNG(), smallJPEG() }) {
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = sound;
            // Each round overwrites one to four bytes, each at a random position with a random
            // value.
            int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[random() % damaged.size()] = uint8_t(random());
            console().clear();
            auto image = ImageCoder::decode(damaged);
            // A decoded image must print nothing; a refusal prints exactly one line.
            EXPECT_EQ(consoleLines().size(), image ? 0u : 1u) << "round " << round;
        }
    }
}

TEST_F(ImageCoderTest, MissingFileGivesOneLine)
{
    // A file that cannot be read is reported with its own prefix, not as a decode failure.
    EXPECT_FALSE(ImageCoder::readFile(sandboxRoot() / "nothing.png"));
    auto lines = consoleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Could not read image file: ")) << lines[0];
}
