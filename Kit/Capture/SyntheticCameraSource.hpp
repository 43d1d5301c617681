#pragma once

#include "Kit/Capture/VideoSource.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class PixelBufferPool;

// The simulated phone's camera sensor: a picture that says which camera it comes from and which
// frame it is, in a form that survives H.264 coding, so that a test can decode a recorded movie
// and tell which camera is where, which frame it shows and whether it was mirrored or turned.
//
// The picture, in blocks of Layout::blockSize(width) pixels from the top-left corner as the
// sensor sees it:
//   - the background: the camera's colour, flat; a test tells the cameras apart by its hue,
//     anywhere in the picture and in a scaled-down copy of it;
//   - the marker: a white square of 2 x 2 blocks at block (1, 1), the only white near a corner,
//     so a mirrored or turned frame shows it in another corner;
//   - the counter: block row 4, columns 2..17, the frame index modulo 65536 in 16 blocks, most
//     significant bit first, white for 1 and black for 0;
//   - the identity: block row 5, columns 2..5, the identity number in 4 blocks, the same way;
//   - the moving bar: below the 7 header rows, a lighter tint of the camera's colour half a block
//     wide, one frame's step to the right per frame, crossing the picture every 60 frames.
// Each configure renders the few distinct rows once; a frame copies them into a pooled buffer
// and redraws only the counter row and the bar row, so a 1080 x 1920 frame costs a row copy per
// line and nothing per pixel.
//
// Thread contract: configure and makeFrame on the session's capture thread only; the buffers it
// hands out may be released on any thread.
class SyntheticCameraSource final : public VideoSource {
public:
    struct Colour {
        uint8_t red, green, blue;
    };

    // The default cameras: colours far apart in hue (a red and a green of similar strength), so
    // that even a small, scaled-down, H.264-coded patch of one is never taken for the other.
    static constexpr Colour backColour { 200, 60, 50 };
    static constexpr Colour frontColour { 50, 170, 80 };
    static constexpr int backIdentity = 1;
    static constexpr int frontIdentity = 2;
    static constexpr int maximumIdentity = 15;

    // Buffers a camera owns: a consumer holding them all makes it drop frames.
    static constexpr int bufferCount = 8;

    // Where the picture puts its parts (see above), for the source and for whoever reads it back.
    struct Layout {
        static constexpr int blocksAcross = 20;
        static constexpr int markerColumn = 1, markerRow = 1, markerBlocks = 2;
        static constexpr int counterColumn = 2, counterRow = 4, counterBits = 16;
        static constexpr int identityColumn = 2, identityRow = 5, identityBits = 4;
        static constexpr int headerRows = 7;
        static constexpr int barPeriodFrames = 60;

        static constexpr int blockSize(int width) { return std::max(1, width / blocksAcross); }
    };

    // No source (and one console line) for an identity outside 0..15.
    static std::unique_ptr<SyntheticCameraSource> create(std::string name, int identity, Colour colour);
    // "back", identity 1, backColour; "front", identity 2, frontColour.
    static std::unique_ptr<SyntheticCameraSource> makeBack();
    static std::unique_ptr<SyntheticCameraSource> makeFront();

    ~SyntheticCameraSource() override;

    const std::string& name() const { return m_name; }
    int identity() const { return m_identity; }
    Colour colour() const { return m_colour; }

    bool configure(int width, int height, FourCharCode pixelFormat) override;
    // A programming error before a successful configure.
    std::shared_ptr<PixelBuffer> makeFrame(int64_t index) override;

private:
    using Row = std::vector<uint32_t>; // one line of BGRA pixels, as the buffer holds them

    SyntheticCameraSource(std::string name, int identity, Colour colour);

    void renderStaticRows();
    void fillBlocks(Row& row, int column, int bits, uint32_t value) const;
    void fillSpan(Row& row, int from, int to, uint32_t pixel) const;
    const Row& rowAt(int y) const;

    const std::string m_name;
    const int m_identity;
    const Colour m_colour;

    std::shared_ptr<PixelBufferPool> m_pool;
    int m_width { 0 };
    int m_height { 0 };
    int m_block { 0 };
    // The distinct lines of the picture: rendered by configure, except the counter and bar rows,
    // which each frame redraws.
    Row m_plainRow, m_markerRow, m_identityRow, m_counterRow, m_barRow;
};

}
