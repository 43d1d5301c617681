/*
 * Draws a synthetic camera's frames into pooled BGRA buffers. create rejects identities that do
 * not fit the 4-bit field. configure checks the format and size, keeps or replaces the pool, and
 * renders the few distinct lines once. makeFrame redraws only the counter and bar lines, then
 * fills each buffer line with the precomputed row that rowAt picks for it. configure must succeed
 * before makeFrame, which otherwise fails fatally.
 */
#include "Kit/Capture/SyntheticCameraSource.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

#include <bit>
#include <cstring>

namespace kit {

namespace {

// Rows are built as 32-bit words and copied into the buffer as bytes B, G, R, A.
static_assert(std::endian::native == std::endian::little);

// Alpha goes in the top byte, then red, green and blue, so on a little-endian machine the bytes
// land as B, G, R, A; pixel(200, 60, 50) is 0xFFC83C32.
constexpr uint32_t pixel(int red, int green, int blue)
{
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | 0xff000000u;
}

constexpr uint32_t white = pixel(255, 255, 255);
constexpr uint32_t black = pixel(0, 0, 0);

// Halfway to white: bright, yet of the camera's own hue, so the bar never passes for another
// camera nor for the white marker.
uint32_t tint(SyntheticCameraSource::Colour colour)
{
    // backColour (200, 60, 50) gives (227, 157, 152).
    return pixel((colour.red + 255) / 2, (colour.green + 255) / 2, (colour.blue + 255) / 2);
}

int64_t positiveModulo(int64_t value, int64_t modulus)
{
    // C++ % keeps the dividend's sign, so adding the modulus maps negatives into range: -1 modulo
    // 60 gives 59, not -1.
    return (value % modulus + modulus) % modulus;
}

// What a camera attaches to its frames: its pictures are BT.709.
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

}

std::unique_ptr<SyntheticCameraSource> SyntheticCameraSource::create(std::string name, int identity, Colour colour)
{
    // The identity is drawn in 4 blocks, so it must fit in 0..15.
    if (identity < 0 || identity > maximumIdentity) {
        Console::print("SyntheticCameraSource " + name + ": identity " + std::to_string(identity) + " is not in 0..15");
        return nullptr;
    }
    return std::unique_ptr<SyntheticCameraSource>(new SyntheticCameraSource(std::move(name), identity, colour));
}

std::unique_ptr<SyntheticCameraSource> SyntheticCameraSource::makeBack()
{
    return create("back", backIdentity, backColour);
}

std::unique_ptr<SyntheticCameraSource> SyntheticCameraSource::makeFront()
{
    return create("front", frontIdentity, frontColour);
}

SyntheticCameraSource::SyntheticCameraSource(std::string name, int identity, Colour colour)
    : m_name(std::move(name))
    , m_identity(identity)
    , m_colour(colour)
{
}

SyntheticCameraSource::~SyntheticCameraSource() = default;

bool SyntheticCameraSource::configure(int width, int height, FourCharCode pixelFormat)
{
    bool sizeFits = width > 0 && height > 0 && width <= PixelBuffer::maximumDimension && height <= PixelBuffer::maximumDimension;
    if (!hasBGRA32Layout(pixelFormat) || !sizeFits) {
        Console::print("SyntheticCameraSource " + m_name + ": cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '" + fourCharCodeString(pixelFormat) + "' frames");
        return false;
    }
    // The pool is kept only when size and format are unchanged; the rows below are re-rendered in
    // either case.
    bool samePool = m_pool && width == m_width && height == m_height && m_pool->pixelBufferAttributes().pixelFormat == pixelFormat;
    if (!samePool) {
        PixelBufferAttributes attributes { pixelFormat, width, height, colourDescription() };
        auto pool = PixelBufferPool::create({}, attributes);
        if (!pool)
            return false; // the pool printed why
        m_pool = std::move(pool);
    }
    m_width = width;
    m_height = height;
    // A 1080-pixel width gives 54-pixel blocks.
    m_block = Layout::blockSize(width);
    renderStaticRows();
    return true;
}

void SyntheticCameraSource::renderStaticRows()
{
    m_plainRow.assign(size_t(m_width), pixel(m_colour.red, m_colour.green, m_colour.blue));
    m_markerRow = m_plainRow;
    // With 54-pixel blocks the marker spans pixels 54 to 162, two blocks wide.
    int markerLeft = Layout::markerColumn * m_block;
    fillSpan(m_markerRow, markerLeft, markerLeft + Layout::markerBlocks * m_block, white);
    m_identityRow = m_plainRow;
    fillBlocks(m_identityRow, Layout::identityColumn, Layout::identityBits, uint32_t(m_identity));
    m_counterRow = m_plainRow;
    // The counter and bar rows start plain; makeFrame redraws them for every frame.
    m_barRow = m_plainRow;
}

// `bits` blocks from block column `column`, most significant bit first; clipped at the edge.
void SyntheticCameraSource::fillBlocks(Row& row, int column, int bits, uint32_t value) const
{
    for (int bit = 0; bit < bits; ++bit) {
        // Bit i of the field takes bit (bits - 1 - i) of the value, so identity 2 in 4 bits draws
        // black, black, white, black.
        bool set = (value >> (bits - 1 - bit)) & 1;
        int left = (column + bit) * m_block;
        fillSpan(row, left, left + m_block, set ? white : black);
    }
}

void SyntheticCameraSource::fillSpan(Row& row, int from, int to, uint32_t value) const
{
    // Clamping clips blocks past the right edge. At width 10 the block is 1 pixel, so the
    // counter's columns 10..17 are dropped.
    from = std::clamp(from, 0, m_width);
    to = std::clamp(to, 0, m_width);
    std::fill(row.begin() + from, row.begin() + to, value);
}

const SyntheticCameraSource::Row& SyntheticCameraSource::rowAt(int y) const
{
    // With 54-pixel blocks, y = 250 is block row 4, the counter. Block rows 1 and 2 are the
    // marker, 5 the identity, 7 and below the bar, and 0, 3 and 6 plain.
    int blockRow = y / m_block;
    if (blockRow >= Layout::headerRows)
        return m_barRow;
    if (blockRow >= Layout::markerRow && blockRow < Layout::markerRow + Layout::markerBlocks)
        return m_markerRow;
    if (blockRow == Layout::counterRow)
        return m_counterRow;
    if (blockRow == Layout::identityRow)
        return m_identityRow;
    return m_plainRow;
}

std::shared_ptr<PixelBuffer> SyntheticCameraSource::makeFrame(int64_t index)
{
    if (!m_pool)
        fatalError("makeFrame before a successful configure", "Kit/SyntheticCameraSource");
    // A null buffer, as when consumers hold all bufferCount buffers, yields no frame for this
    // index.
    auto buffer = m_pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer)
        return nullptr;

    // Resetting to plain first clears the previous frame's counter bits and bar.
    std::copy(m_plainRow.begin(), m_plainRow.end(), m_counterRow.begin());
    // Only the low 16 bits of the index fit the counter.
    fillBlocks(m_counterRow, Layout::counterColumn, Layout::counterBits, uint32_t(index) & 0xffff);
    std::copy(m_plainRow.begin(), m_plainRow.end(), m_barRow.begin());
    // At width 1080 the step is 18 pixels, so frame 61 puts the bar at x = 18, 27 pixels wide with
    // 54-pixel blocks.
    int step = std::max(1, m_width / Layout::barPeriodFrames);
    int barLeft = int(positiveModulo(index, Layout::barPeriodFrames)) * step;
    fillSpan(m_barRow, barLeft, barLeft + std::max(1, m_block / 2), tint(m_colour));

    // A fresh buffer has no pending work, so the lock never waits.
    buffer->lockBaseAddress();
    // The buffer's bytesPerRow may exceed width * 4, so each line is copied to its own stride.
    size_t rowBytes = size_t(m_width) * 4;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow(), rowAt(y).data(), rowBytes);
    buffer->unlockBaseAddress();
    return buffer;
}

}
