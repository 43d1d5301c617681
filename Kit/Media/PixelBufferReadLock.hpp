#pragma once

#include "Kit/Media/PixelBuffer.hpp"

namespace kit {

// Holds a read lock on a buffer's base address for one scope, so that every way out of the scope
// lets it go.
class PixelBufferReadLock {
public:
    explicit PixelBufferReadLock(PixelBuffer& buffer)
        : m_buffer(buffer)
    {
        m_buffer.lockBaseAddress(PixelBuffer::LockFlags::readOnly);
    }
    ~PixelBufferReadLock() { m_buffer.unlockBaseAddress(PixelBuffer::LockFlags::readOnly); }
    PixelBufferReadLock(const PixelBufferReadLock&) = delete;
    PixelBufferReadLock& operator=(const PixelBufferReadLock&) = delete;

private:
    PixelBuffer& m_buffer;
};

}
