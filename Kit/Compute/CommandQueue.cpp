/*
 * Creates command buffers bound to this queue and runs each committed one on a serial dispatch
 * queue, in submission order.
 */
#include "Kit/Compute/CommandQueue.hpp"

#include "Kit/Compute/CommandBuffer.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"

namespace kit {

CommandQueue::CommandQueue(std::shared_ptr<ComputeDevice> device)
    : m_device(std::move(device))
    , m_executor(DispatchQueue::create("compute queue"))
{
}

// Destroying the executor runs what was committed before it lets go.
CommandQueue::~CommandQueue() = default;

std::shared_ptr<CommandBuffer> CommandQueue::commandBuffer()
{
    return std::make_shared<CommandBuffer>(shared_from_this());
}

void CommandQueue::submit(std::shared_ptr<CommandBuffer> buffer)
{
    // The task holds the shared pointer, so a buffer the caller drops after commit still runs.
    m_executor->async([buffer = std::move(buffer)] { buffer->execute(); });
}

}
