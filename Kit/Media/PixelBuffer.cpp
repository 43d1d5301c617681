#include "Kit/Media/PixelBuffer.hpp"

#include "Kit/Foundation/FatalError.hpp"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace kit {

namespace {

constexpr size_t rowAlignment = 64;

size_t paddedRowBytes(int width)
{
    size_t bytes = size_t(width) * 4;
    return (bytes + rowAlignment - 1) / rowAlignment * rowAlignment;
}

// Camera-sized buffers go on huge pages where the system allows it: kernels read them a few
// scattered rows at a time, and with 4 KiB pages every row is a TLB miss.
uint8_t* allocatePixels(size_t size)
{
    constexpr size_t hugePage = 2 << 20;
    if (size < hugePage)
        return static_cast<uint8_t*>(std::aligned_alloc(rowAlignment, size));
    size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    void* data = std::aligned_alloc(hugePage, rounded);
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(data);
}

}

std::shared_ptr<PixelBuffer> PixelBuffer::create(FourCharCode pixelFormat, int width, int height, Attachments attachments)
{
    if (!hasBGRA32Layout(pixelFormat) || width <= 0 || height <= 0 || width > maximumDimension || height > maximumDimension)
        return nullptr;
    auto* buffer = new (std::nothrow) PixelBuffer(pixelFormat, width, height, std::move(attachments));
    if (!buffer || !buffer->m_data) {
        delete buffer;
        return nullptr;
    }
    return std::shared_ptr<PixelBuffer>(buffer);
}

PixelBuffer::PixelBuffer(FourCharCode pixelFormat, int width, int height, Attachments attachments)
    : m_pixelFormat(pixelFormat)
    , m_width(width)
    , m_height(height)
    , m_bytesPerRow(paddedRowBytes(width))
    , m_data(allocatePixels(m_bytesPerRow * size_t(height)))
    , m_attachments(std::move(attachments))
{
}

PixelBuffer::~PixelBuffer()
{
    std::free(m_data);
}

void PixelBuffer::lockBaseAddress(LockFlags)
{
    std::unique_lock lock(m_mutex);
    m_workDone.wait(lock, [this] { return m_pendingWork == 0; });
    ++m_lockCount;
}

void PixelBuffer::unlockBaseAddress(LockFlags)
{
    std::lock_guard lock(m_mutex);
    if (m_lockCount == 0)
        fatalError("unlockBaseAddress without a matching lock", "Kit/PixelBuffer");
    --m_lockCount;
}

bool PixelBuffer::isLocked() const
{
    std::lock_guard lock(m_mutex);
    return m_lockCount > 0;
}

void PixelBuffer::beginPendingWork()
{
    std::lock_guard lock(m_mutex);
    ++m_pendingWork;
}

void PixelBuffer::endPendingWork()
{
    // Notified with the lock held: a woken reader may drop the last reference at once, and the
    // condition variable must not be touched after that.
    std::lock_guard lock(m_mutex);
    if (m_pendingWork == 0)
        fatalError("endPendingWork without a matching begin", "Kit/PixelBuffer");
    if (--m_pendingWork == 0)
        m_workDone.notify_all();
}

void PixelBuffer::waitForPendingWork() const
{
    std::unique_lock lock(m_mutex);
    m_workDone.wait(lock, [this] { return m_pendingWork == 0; });
}

bool PixelBuffer::hasPendingWork() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingWork > 0;
}

}
