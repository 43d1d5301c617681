/*
 * Collects compute dispatches from an encoder, hands itself to its queue on commit, and runs those
 * dispatches later on the queue's thread. commit() moves the status from notEnqueued to committed
 * under m_mutex. execute() then sets completed or error, calls each completion handler and only
 * afterwards notifies waiters. Pixel buffers behind the textures that each pipeline's kernel
 * declares as written are marked pending at commit and released after execution, whether or not a
 * dispatch failed. Each dispatch is cut into horizontal bands, one per threadgroup row, and spread
 * over the device's worker pool.
 */
#include "Kit/Compute/CommandBuffer.hpp"

#include "Kit/Compute/CommandQueue.hpp"
#include "Kit/Compute/ComputeCommandEncoder.hpp"
#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/ComputeFunction.hpp"
#include "Kit/Compute/ComputePipelineState.hpp"
#include "Kit/Compute/ComputeWorkerPool.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <algorithm>

namespace kit {

CommandBuffer::CommandBuffer(std::shared_ptr<CommandQueue> queue)
    : m_queue(std::move(queue))
{
}

std::shared_ptr<ComputeCommandEncoder> CommandBuffer::computeCommandEncoder()
{
    // A second encoder is refused while one is open, and none is given once commit() has moved the
    // status on; the caller gets nullptr in both cases.
    if (m_encoderOpen || status() != Status::notEnqueued)
        return nullptr;
    m_encoderOpen = true;
    // The encoder keeps a shared pointer back to this buffer until endEncoding().
    // shared_from_this() needs the buffer to be owned by a shared_ptr, as
    // CommandQueue::commandBuffer() makes it.
    return std::shared_ptr<ComputeCommandEncoder>(new ComputeCommandEncoder(shared_from_this()));
}

void CommandBuffer::record(ComputeDispatch dispatch)
{
    m_dispatches.push_back(std::move(dispatch));
}

void CommandBuffer::encoderEnded()
{
    m_encoderOpen = false;
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    // The queue's thread reads the handlers once the buffer is committed.
    if (status() != Status::notEnqueued)
        fatalError("completion handler added after commit", "Kit/CommandBuffer");
    m_handlers.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    {
        std::lock_guard lock(m_mutex);
        // A repeated commit() returns here, so the queue receives each buffer at most once.
        if (m_status != Status::notEnqueued)
            return;
        m_status = Status::committed;
    }
    // Marked before submit, so the buffers never look idle between the hand-over and execute(),
    // which ends the pending work.
    forEachWrittenBuffer([](PixelBuffer& buffer) { buffer.beginPendingWork(); });
    m_queue->submit(shared_from_this());
}

void CommandBuffer::waitUntilCompleted()
{
    std::unique_lock lock(m_mutex);
    // Waiting on an uncommitted buffer returns at once, because nothing would ever complete it.
    if (m_status == Status::notEnqueued)
        return;
    m_completed.wait(lock, [this] { return m_status == Status::completed || m_status == Status::error; });
}

CommandBuffer::Status CommandBuffer::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::string CommandBuffer::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void CommandBuffer::forEachWrittenBuffer(const std::function<void(PixelBuffer&)>& action)
{
    for (auto& dispatch : m_dispatches) {
        if (!dispatch.pipeline)
            continue;
        // Only textures bound at the indices the kernel declares as written count, and an empty
        // slot is skipped.
        for (size_t index : dispatch.pipeline->function().descriptor().writtenTextureIndices) {
            if (auto* texture = dispatch.arguments.texture(index))
                action(*texture->pixelBuffer());
        }
    }
}

// On the queue's thread.
void CommandBuffer::execute()
{
    std::string failure;
    for (auto& dispatch : m_dispatches) {
        if (!run(dispatch)) {
            // A dispatch labelled blur gives "Invalid dispatch in blur", and an unlabelled one
            // gives just "Invalid dispatch". The dispatches after the failing one are not run.
            failure = "Invalid dispatch" + (dispatch.label.empty() ? std::string() : " in " + dispatch.label);
            break;
        }
    }
    // Released after a failure too, so readers are not left waiting on buffers whose work stopped.
    forEachWrittenBuffer([](PixelBuffer& buffer) { buffer.endPendingWork(); });
    {
        std::lock_guard lock(m_mutex);
        m_status = failure.empty() ? Status::completed : Status::error;
        m_error = failure;
    }
    // Handlers run without the lock held, so they may call status() or error() on the buffer they
    // receive.
    for (auto& handler : m_handlers)
        handler(*this);
    {
        // Wake waiters only after the handlers, as the platform does.
        std::lock_guard lock(m_mutex);
        m_completed.notify_all();
    }
}

// Runs one dispatch in bands of threadgroup rows across the compute workers.
bool CommandBuffer::run(const ComputeDispatch& dispatch)
{
    if (!dispatch.pipeline)
        return false;
    auto& pipeline = *dispatch.pipeline;
    auto& groups = dispatch.threadgroups;
    auto& perGroup = dispatch.threadsPerThreadgroup;
    // An empty threadgroup, or one above the pipeline's 1024-thread limit, makes the dispatch
    // invalid: 32×32×1 passes, while 64×32×1 (2048 threads) fails.
    if (perGroup.total() == 0 || perGroup.total() > pipeline.maxTotalThreadsPerThreadgroup())
        return false;
    // Multiplied in 64 bits so that the 32-bit range check below sees the full grid size.
    uint64_t gridWidth = uint64_t(groups.width) * perGroup.width;
    uint64_t gridHeight = uint64_t(groups.height) * perGroup.height;
    // An empty grid is valid work with nothing to run, so it succeeds without touching the
    // workers.
    if (gridWidth == 0 || gridHeight == 0 || groups.depth == 0)
        return true;
    if (gridWidth > UINT32_MAX || gridHeight > UINT32_MAX)
        return false;

    auto& body = pipeline.function().descriptor().body;
    // Each band covers one threadgroup row. With 4 groups of 8 rows and a grid 100 threads wide,
    // band 2 gets x 0 to 100 and y 16 to 24.
    size_t bandRows = perGroup.height;
    size_t bands = groups.height;
    // The lambda captures locals by reference, and they stay valid because parallelFor blocks
    // until every band has run.
    m_queue->device()->workers().parallelFor(bands, [&](size_t band) {
        ThreadRegion region;
        region.xBegin = 0;
        region.xEnd = uint32_t(gridWidth);
        region.yBegin = uint32_t(band * bandRows);
        region.yEnd = uint32_t(std::min<uint64_t>(gridHeight, (band + 1) * bandRows));
        body(dispatch.arguments, region);
    });
    return true;
}

}
