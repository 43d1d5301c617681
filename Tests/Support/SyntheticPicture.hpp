#pragma once

#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit::testing {

// A rectangle of a picture, in pixels.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

enum class SyntheticCamera { unknown, back, front };
std::string describe(SyntheticCamera camera);

// What the blocks of a synthetic camera's picture say (see SyntheticCameraSource), and how the
// picture was turned or flipped on its way. A point (x, y) of the sensor's picture lands in the
// picture read at (y, x) when `transposed`, then flipped across its width and/or height.
struct SyntheticReading {
    int counter = 0; // the frame index modulo 65536
    int identity = 0;
    bool transposed = false;
    bool flippedHorizontally = false; // the marker is on the right
    bool flippedVertically = false;   // the marker is at the bottom

    // The same, said as a person would: a mirror image (left to right, as the sensor saw it) or
    // not, then turned clockwise by this many quarter turns.
    bool mirrored() const { return transposed != (flippedHorizontally != flippedVertically); }
    int quarterTurnsClockwise() const;
};

// Reads back what a SyntheticCameraSource drew, from a decoded movie frame or a BGRA buffer:
// which camera a rectangle shows (by the hue of its background, which also works in a small,
// scaled-down copy such as the PiP window), and the counter, identity and marker of a picture
// shown at full size (or at least large enough for its blocks to stay a few pixels wide), in
// any of the eight ways it may have been turned and mirrored.
//
//     SyntheticPicture picture(movie.videoFrames[37]);
//     EXPECT_EQ(picture.camera(), SyntheticCamera::back);
//     EXPECT_EQ(picture.camera(pipRect), SyntheticCamera::front);
//     auto reading = picture.read();
//     EXPECT_TRUE(reading && reading->counter == 37 && !reading->mirrored());
class SyntheticPicture {
public:
    explicit SyntheticPicture(const ProbedFrame& frame);
    // A BGRA buffer, converted to limited-range BT.709 as the movie writer converts it. Locked
    // while it is read (inline, so that the test support library needs no Kit Media).
    explicit SyntheticPicture(PixelBuffer& buffer)
    {
        buffer.lockBaseAddress(PixelBuffer::LockFlags::readOnly);
        loadBGRA(buffer.baseAddress(), buffer.width(), buffer.height(), buffer.bytesPerRow());
        buffer.unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    PictureRect bounds() const { return { 0, 0, m_width, m_height }; }

    // The share (0..1) of the rectangle's samples that are of `colour`'s hue: close to its
    // direction in the Cb-Cr plane and at least about a third as saturated. Lighter and darker
    // shades count, grey, white and black do not. The colour must not be a grey.
    double shareOf(SyntheticCameraSource::Colour colour, PictureRect region) const;
    // The default camera whose colour holds more than half of the rectangle's samples.
    SyntheticCamera camera(PictureRect region) const;
    SyntheticCamera camera() const { return camera(bounds()); }

    // The counter, identity and marker of the picture that fills `region`; nothing unless
    // exactly one way of turning it shows the marker in its corner with every block clearly
    // black or white. (A square picture is told from its transposition by the blocks, which
    // read as neither black nor white on the default colours' mid-grey luma.)
    std::optional<SyntheticReading> read(PictureRect region) const;
    std::optional<SyntheticReading> read() const { return read(bounds()); }

    // The mean luma of a rectangle, clipped to the picture (16 black .. 235 white).
    double meanLuma(PictureRect region) const;

private:
    void loadBGRA(const uint8_t* pixels, int width, int height, size_t bytesPerRow);
    YCbCr at(int x, int y) const;
    std::optional<SyntheticReading> readAs(PictureRect region, SyntheticReading orientation) const;
    std::optional<int> readBits(PictureRect region, const SyntheticReading& orientation, int column, int row, int bits) const;

    int m_width = 0, m_height = 0;
    // Full-resolution planes: chroma repeated over each 2 x 2 block for a decoded frame.
    std::vector<uint8_t> m_luma, m_cb, m_cr;
};

}
