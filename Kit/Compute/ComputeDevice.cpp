/*
 * Builds devices whose worker pools have at least one worker, names them after that count, and
 * turns kernel functions into pipeline states after checking them. Process-wide atomics decide
 * whether createSystemDefault() returns a device and how many workers it gets. They are read only
 * at creation, so changing them leaves existing devices as they are.
 */
#include "Kit/Compute/ComputeDevice.hpp"

#include "Kit/Compute/CommandQueue.hpp"
#include "Kit/Compute/ComputeFunction.hpp"
#include "Kit/Compute/ComputeLibrary.hpp"
#include "Kit/Compute/ComputePipelineState.hpp"
#include "Kit/Compute/ComputeWorkerPool.hpp"

#include <algorithm>

namespace kit {

namespace {

// Settings of the simulated hardware, read when a device is made.
std::atomic<bool> systemDefaultAvailable { true };
std::atomic<size_t> defaultWorkerCount { 2 };

}

std::shared_ptr<ComputeDevice> ComputeDevice::createSystemDefault()
{
    if (!systemDefaultAvailable.load())
        return nullptr;
    return create(defaultWorkerCount.load());
}

void ComputeDevice::setSystemDefaultAvailable(bool available)
{
    systemDefaultAvailable.store(available);
}

void ComputeDevice::setDefaultWorkerCount(size_t count)
{
    // Zero is raised to one, because a pool always counts the calling thread.
    defaultWorkerCount.store(std::max<size_t>(count, 1));
}

std::shared_ptr<ComputeDevice> ComputeDevice::create(size_t workerCount)
{
    return std::shared_ptr<ComputeDevice>(new ComputeDevice(std::max<size_t>(workerCount, 1)));
}

// create(4) gives a device named "Kit Compute (4 workers)", whose pool starts three threads and
// uses the caller as the fourth.
ComputeDevice::ComputeDevice(size_t workerCount)
    : m_name("Kit Compute (" + std::to_string(workerCount) + " workers)")
    , m_workers(std::make_unique<ComputeWorkerPool>(workerCount))
{
}

ComputeDevice::~ComputeDevice() = default;

size_t ComputeDevice::workerCount() const
{
    return m_workers->workerCount();
}

std::shared_ptr<ComputeLibrary> ComputeDevice::newDefaultLibrary() const
{
    return ComputeLibrary::makeDefault();
}

ComputeDevice::PipelineResult ComputeDevice::newComputePipelineState(std::shared_ptr<ComputeFunction> function) const
{
    if (!function)
        return { nullptr, "No function given" };
    // A function without a body could never run a dispatch, so no pipeline is made for it.
    if (!function->descriptor().body)
        return { nullptr, "Function " + function->name() + " has no body" };
    // An index of 8 or more is refused, because no texture binding slot exists for it.
    for (size_t index : function->descriptor().writtenTextureIndices) {
        if (index >= maximumKernelTextures)
            return { nullptr, "Function " + function->name() + " writes texture index " + std::to_string(index) + " beyond the limit" };
    }
    return { std::make_shared<ComputePipelineState>(std::move(function)), {} };
}

std::shared_ptr<CommandQueue> ComputeDevice::newCommandQueue()
{
    return std::make_shared<CommandQueue>(shared_from_this());
}

}
