#pragma once

#include "Kit/Foundation/Clock.hpp"
#include "Kit/Media/MediaStatus.hpp"
#include "Kit/Media/PixelFormat.hpp"

#include <cstddef>
#include <memory>

namespace kit {

class PixelBuffer;

struct PixelBufferAttributes {
    FourCharCode pixelFormat = 0;
    int width = 0;
    int height = 0;
    // Every buffer the pool hands out carries exactly these attachments.
    Attachments propagatedAttachments;
};

struct PixelBufferPoolAttributes {
    // Idle buffers the pool keeps however long they have been idle.
    int minimumBufferCount = 0;
    // Idle buffers older than this are freed the next time the pool is used.
    Clock::Duration maximumBufferAge = Clock::seconds(1);
};

// Recycles pixel buffers of one format and size, so a stream of frames needs no allocation once
// it runs. A buffer goes back to the pool when its last holder lets go; if the pool is gone by
// then, the buffer is simply freed. Idle buffers are reused most recently returned first, and
// aged out on the clock that was current when the pool was made.
//
// Thread-safe: buffers are taken on one thread and released on others (the movie writer's).
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    // No pool (and one console line) for a pixel format without a 32-bit BGRA layout, dimensions
    // a pixel buffer cannot have, or negative pool attributes.
    static std::shared_ptr<PixelBufferPool> create(const PixelBufferPoolAttributes& poolAttributes, const PixelBufferAttributes& bufferAttributes);

    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;

    struct Result {
        MediaStatus status = MediaStatus::success;
        std::shared_ptr<PixelBuffer> buffer;
    };

    // Reuses an idle buffer or allocates a new one (allocationFailed when memory runs out).
    Result createPixelBuffer();
    // As above, but refused with wouldExceedAllocationThreshold (and no buffer) while
    // `allocationThreshold` of the pool's buffers are out.
    Result createPixelBuffer(size_t allocationThreshold);

    const PixelBufferAttributes& pixelBufferAttributes() const;
    const PixelBufferPoolAttributes& poolAttributes() const;

    // Buffers handed out and not yet returned, and buffers waiting to be reused.
    size_t outstandingBufferCount() const;
    size_t idleBufferCount() const;

    // Frees every idle buffer now, whatever its age and the minimum count.
    void flush();

private:
    struct State;
    struct Recycler;

    explicit PixelBufferPool(std::shared_ptr<State> state);
    Result take(const size_t* allocationThreshold);
    std::unique_ptr<PixelBuffer> allocate() const;

    // Shared with the deleters of the buffers that are out; they hold it weakly, so the pool's
    // idle buffers die with the pool.
    std::shared_ptr<State> m_state;
};

}
