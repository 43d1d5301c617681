/*
 * Tests that ExifSegment::readOrientation returns every orientation that ExifSegment::make writes
 * and reads a little-endian segment built byte by byte. It also checks that content the reader
 * cannot use falls back to up, with notExif or corrupt reported only when the segment itself is
 * unusable.
 */
#include "Kit/Imaging/ExifSegment.hpp"

#include <gtest/gtest.h>

#include <vector>

using kit::ExifSegment;
using kit::ImageOrientation;
using Status = ExifSegment::Status;

namespace {

// A little-endian segment as cameras write it: the orientation entry after another one.
std::vector<uint8_t> littleEndianSegment(uint16_t type, uint16_t value)
{
    // Type and value are split into low and high bytes, so a case can give the orientation entry a
    // wrong type or an out-of-range value.
    return {
        'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0,
        0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'A', 'B', 'C', 0, // make: "ABC"
        0x12, 0x01, uint8_t(type), uint8_t(type >> 8), 1, 0, 0, 0, uint8_t(value), uint8_t(value >> 8), 0, 0,
        0, 0, 0, 0,
    };
}

}

TEST(ExifSegment, ReadsWhatItWritesAndTheOtherByteOrder)
{
    for (int value = 1; value <= 8; ++value) {
        auto orientation = *kit::imageOrientationFromExif(value);
        auto written = ExifSegment::readOrientation(ExifSegment::make(orientation));
        EXPECT_EQ(written.status, Status::valid);
        EXPECT_EQ(written.orientation, orientation);
    }
    // This entry has type 3 and value 6, the value the coder tests pair with right.
    auto camera = ExifSegment::readOrientation(littleEndianSegment(3, 6));
    EXPECT_EQ(camera.status, Status::valid);
    EXPECT_EQ(camera.orientation, ImageOrientation::right);
}

TEST(ExifSegment, OddButSafeContentReadsAsUp)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        Status status;
    };
    auto noEntries = ExifSegment::make(ImageOrientation::left);
    // Clearing byte 15 leaves the directory with no entries; the segment still reads as valid,
    // with up.
    noEntries[15] = 0;
    const Case cases[] = {
        { "value out of range", littleEndianSegment(3, 9), Status::valid },
        { "wrong type", littleEndianSegment(4, 6), Status::valid },
        { "no entries", noEntries, Status::valid },
        { "XMP, not EXIF", { 'h', 't', 't', 'p', ':', '/', '/' }, Status::notExif },
        { "header only", { 'E', 'x', 'i', 'f', 0, 0 }, Status::corrupt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto read = ExifSegment::readOrientation(test.payload);
        EXPECT_EQ(read.status, test.status);
        EXPECT_EQ(read.orientation, ImageOrientation::up);
    }
}
