/*
 * Makes flat frames for a strobe test. configure checks the format and size, makes or keeps a BGRA
 * pool, and builds one dark row and one white row. makeFrame then copies whichever row isFlash
 * picks for the index into every line of a pooled buffer. A flash is found by comparing the
 * schedule's event counts at consecutive frame instants.
 */
#include "Kit/Capture/FlashCameraSource.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace kit {

namespace {

// Rows are built as 32-bit words and copied into the buffer as bytes B, G, R, A.
static_assert(std::endian::native == std::endian::little);

constexpr uint32_t grey(int level)
{
    // Puts the level into the three colour bytes and sets alpha opaque: grey(24) is 0xff181818,
    // which little-endian stores as B=24, G=24, R=24, A=255.
    return uint32_t(level) * 0x010101u | 0xff000000u;
}

// What a camera attaches to its frames: its pictures are BT.709.
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

}

std::unique_ptr<FlashCameraSource> FlashCameraSource::create(double frameRate, FlashClickSchedule schedule)
{
    // The condition is negated as a whole, so a NaN rate, which fails every comparison, is
    // rejected too.
    if (!(frameRate > 0 && std::isfinite(frameRate)) || !schedule.isValid()) {
        Console::print("FlashCameraSource: cannot flash every " + std::to_string(schedule.periodSeconds) + " s from " + std::to_string(schedule.phaseSeconds)
            + " s at " + std::to_string(frameRate) + " frames per second");
        return nullptr;
    }
    return std::unique_ptr<FlashCameraSource>(new FlashCameraSource(frameRate, schedule));
}

FlashCameraSource::FlashCameraSource(double frameRate, FlashClickSchedule schedule)
    : m_frameRate(frameRate)
    , m_schedule(schedule)
{
}

FlashCameraSource::~FlashCameraSource() = default;

bool FlashCameraSource::isFlash(int64_t index) const
{
    auto instant = [this](int64_t frame) { return std::llround(double(frame) * 1e9 / m_frameRate); };
    // A frame is lit when an event falls in (previous instant, its instant]. At 30 fps with the
    // default schedule, frame 15 is at 500000000 ns, where eventsUntil gives 1, against 0 at frame
    // 14, so frame 15 alone flashes.
    return m_schedule.eventsUntil(instant(index)) > m_schedule.eventsUntil(instant(index - 1));
}

bool FlashCameraSource::configure(int width, int height, FourCharCode pixelFormat)
{
    bool sizeFits = width > 0 && height > 0 && width <= PixelBuffer::maximumDimension && height <= PixelBuffer::maximumDimension;
    if (!hasBGRA32Layout(pixelFormat) || !sizeFits) {
        Console::print("FlashCameraSource: cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '" + fourCharCodeString(pixelFormat) + "' frames");
        return false;
    }
    // The pool is reused only when the width, height and format all match.
    bool samePool = m_pool && width == m_width && height == m_height && m_pool->pixelBufferAttributes().pixelFormat == pixelFormat;
    if (!samePool) {
        auto pool = PixelBufferPool::create({}, { pixelFormat, width, height, colourDescription() });
        if (!pool)
            return false; // the pool printed why
        m_pool = std::move(pool);
    }
    m_width = width;
    m_height = height;
    m_darkRow.assign(size_t(width), grey(darkLevel));
    m_whiteRow.assign(size_t(width), grey(255));
    return true;
}

std::shared_ptr<PixelBuffer> FlashCameraSource::makeFrame(int64_t index)
{
    if (!m_pool)
        fatalError("makeFrame before a successful configure", "Kit/FlashCameraSource");
    // Null when the pool hands out no more buffers within bufferCount; the frame is then not made.
    auto buffer = m_pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer)
        return nullptr;
    const auto& row = isFlash(index) ? m_whiteRow : m_darkRow;
    // A fresh buffer has no pending work, so the lock never waits.
    buffer->lockBaseAddress();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow(), row.data(), row.size() * sizeof(uint32_t));
    buffer->unlockBaseAddress();
    return buffer;
}

}
