#include "Kit/Media/PixelBufferPool.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace kit {

struct PixelBufferPool::State {
    State(const PixelBufferPoolAttributes& pool, const PixelBufferAttributes& buffer)
        : poolAttributes(pool)
        , bufferAttributes(buffer)
        , clock(Clock::current())
    {
    }

    struct IdleBuffer {
        std::unique_ptr<PixelBuffer> buffer;
        Clock::TimePoint returnedAt;
    };
    using FreedBuffers = std::vector<IdleBuffer>;

    // Takes the buffers idle longer than the maximum age out of the list, keeping the minimum
    // count; the caller frees them once the lock is released.
    FreedBuffers removeAged(Clock::TimePoint now)
    {
        size_t minimum = size_t(poolAttributes.minimumBufferCount);
        size_t count = 0;
        while (idle.size() - count > minimum && now - idle[count].returnedAt > poolAttributes.maximumBufferAge)
            ++count;
        FreedBuffers freed(std::make_move_iterator(idle.begin()), std::make_move_iterator(idle.begin() + ptrdiff_t(count)));
        idle.erase(idle.begin(), idle.begin() + ptrdiff_t(count));
        return freed;
    }

    void recycle(std::unique_ptr<PixelBuffer> buffer)
    {
        FreedBuffers freed;
        std::lock_guard lock(mutex);
        auto now = clock->now();
        --outstanding;
        idle.push_back({ std::move(buffer), now });
        freed = removeAged(now);
    }

    const PixelBufferPoolAttributes poolAttributes;
    const PixelBufferAttributes bufferAttributes;
    const std::shared_ptr<Clock> clock;

    mutable std::mutex mutex;
    // Idle buffers, oldest first. Pushed by whichever thread releases a buffer last, taken by the
    // pool's user; both under mutex.
    std::vector<IdleBuffer> idle; // guarded by mutex
    // Buffers handed out: raised by takers, lowered by the releasing thread; under mutex.
    size_t outstanding { 0 }; // guarded by mutex
};

// The deleter of every buffer the pool hands out: back to the pool if it still exists.
struct PixelBufferPool::Recycler {
    std::weak_ptr<State> pool;

    void operator()(PixelBuffer* raw) const
    {
        std::unique_ptr<PixelBuffer> buffer(raw);
        if (auto state = pool.lock())
            state->recycle(std::move(buffer));
    }
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(const PixelBufferPoolAttributes& poolAttributes, const PixelBufferAttributes& bufferAttributes)
{
    const auto& b = bufferAttributes;
    if (!hasBGRA32Layout(b.pixelFormat) || b.width <= 0 || b.height <= 0 || b.width > PixelBuffer::maximumDimension || b.height > PixelBuffer::maximumDimension) {
        Console::print("PixelBufferPool: unsupported buffers (format " + std::to_string(b.pixelFormat) + ", " + std::to_string(b.width) + "x" + std::to_string(b.height) + ")");
        return nullptr;
    }
    if (poolAttributes.minimumBufferCount < 0 || poolAttributes.maximumBufferAge < Clock::Duration::zero()) {
        Console::print("PixelBufferPool: negative pool attributes");
        return nullptr;
    }
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::make_shared<State>(poolAttributes, bufferAttributes)));
}

PixelBufferPool::PixelBufferPool(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

PixelBufferPool::~PixelBufferPool() = default;

PixelBufferPool::Result PixelBufferPool::createPixelBuffer()
{
    return take(nullptr);
}

PixelBufferPool::Result PixelBufferPool::createPixelBuffer(size_t allocationThreshold)
{
    return take(&allocationThreshold);
}

PixelBufferPool::Result PixelBufferPool::take(const size_t* allocationThreshold)
{
    State::FreedBuffers freed;
    std::unique_ptr<PixelBuffer> buffer;
    {
        std::lock_guard lock(m_state->mutex);
        freed = m_state->removeAged(m_state->clock->now());
        if (allocationThreshold && m_state->outstanding >= *allocationThreshold)
            return { MediaStatus::wouldExceedAllocationThreshold, nullptr };
        if (!m_state->idle.empty()) {
            buffer = std::move(m_state->idle.back().buffer);
            m_state->idle.pop_back();
        }
        // Counted before allocating, outside the lock, so that a concurrent taker sees it.
        ++m_state->outstanding;
    }
    if (!buffer)
        buffer = allocate();
    if (!buffer) {
        std::lock_guard lock(m_state->mutex);
        --m_state->outstanding;
        return { MediaStatus::allocationFailed, nullptr };
    }
    // A recycled buffer forgets what its previous holder attached to it.
    buffer->m_attachments = m_state->bufferAttributes.propagatedAttachments;
    return { MediaStatus::success, std::shared_ptr<PixelBuffer>(buffer.release(), Recycler { m_state }) };
}

std::unique_ptr<PixelBuffer> PixelBufferPool::allocate() const
{
    const auto& attributes = m_state->bufferAttributes;
    std::unique_ptr<PixelBuffer> buffer(new (std::nothrow) PixelBuffer(attributes.pixelFormat, attributes.width, attributes.height, {}));
    if (!buffer || !buffer->m_data)
        return nullptr;
    return buffer;
}

const PixelBufferAttributes& PixelBufferPool::pixelBufferAttributes() const
{
    return m_state->bufferAttributes;
}

const PixelBufferPoolAttributes& PixelBufferPool::poolAttributes() const
{
    return m_state->poolAttributes;
}

size_t PixelBufferPool::outstandingBufferCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->outstanding;
}

size_t PixelBufferPool::idleBufferCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->idle.size();
}

void PixelBufferPool::flush()
{
    State::FreedBuffers freed;
    std::lock_guard lock(m_state->mutex);
    freed.swap(m_state->idle);
}

}
