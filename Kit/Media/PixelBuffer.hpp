#pragma once

#include "Kit/Media/PixelFormat.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kit {

// An image in memory, 32-bit BGRA, rows padded to 64 bytes. Reference-counted: whoever holds a
// shared pointer keeps it alive; buffers from a pool go back to the pool when the last holder lets
// go.
//
// Thread contract: the pixels may be read and written from any thread; the object guards its own
// lock count and pending-work count. Attachments are set before a buffer is handed on and only
// read afterwards.
//
// Pending work: a compute command buffer that writes the buffer marks it before it is committed
// and unmarks it when the work has run. lockBaseAddress() waits for that, so a CPU reader never
// sees a half-written picture.
class PixelBuffer {
public:
    enum class LockFlags { none, readOnly };

    // The largest width or height a buffer may have.
    static constexpr int maximumDimension = 16384;

    // A buffer of its own (no pool). No buffer for a format without a 32-bit BGRA layout or for
    // dimensions that are not positive or exceed 16384.
    static std::shared_ptr<PixelBuffer> create(FourCharCode pixelFormat, int width, int height, Attachments attachments = {});

    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    FourCharCode pixelFormatType() const { return m_pixelFormat; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t bytesPerRow() const { return m_bytesPerRow; }
    size_t dataSize() const { return m_bytesPerRow * size_t(m_height); }

    // Waits for pending compute work, then counts the lock. Every lock is matched by an unlock.
    void lockBaseAddress(LockFlags flags = LockFlags::none);
    void unlockBaseAddress(LockFlags flags = LockFlags::none);
    bool isLocked() const;

    // The first byte of the first row. Read or written by the CPU only while locked; compute
    // textures use it directly, without a copy.
    uint8_t* baseAddress() const { return m_data; }

    const Attachments& attachments() const { return m_attachments; }
    void setAttachment(const std::string& key, const std::string& value) { m_attachments[key] = value; }

    void beginPendingWork();
    void endPendingWork();
    void waitForPendingWork() const;
    bool hasPendingWork() const;

private:
    friend class PixelBufferPool;
    PixelBuffer(FourCharCode pixelFormat, int width, int height, Attachments attachments);

    FourCharCode m_pixelFormat;
    int m_width;
    int m_height;
    size_t m_bytesPerRow;
    uint8_t* m_data;
    Attachments m_attachments;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_workDone;
    int m_lockCount { 0 };   // guarded by m_mutex
    int m_pendingWork { 0 }; // guarded by m_mutex; written by compute commit and workers, read by CPU readers
};

}
