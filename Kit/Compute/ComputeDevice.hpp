#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace kit {

class CommandQueue;
class ComputeFunction;
class ComputeLibrary;
class ComputePipelineState;
class ComputeWorkerPool;

// The GPU stand-in: kernels run on a pool of compute worker threads. Thread-safe.
class ComputeDevice : public std::enable_shared_from_this<ComputeDevice> {
public:
    // The system's default device; nothing on a simulated phone without one.
    static std::shared_ptr<ComputeDevice> createSystemDefault();
    static void setSystemDefaultAvailable(bool available);
    // How many compute workers devices made from now on get (at least 1; 2 by default).
    static void setDefaultWorkerCount(size_t count);

    static std::shared_ptr<ComputeDevice> create(size_t workerCount);
    ~ComputeDevice();

    const std::string& name() const { return m_name; }
    size_t workerCount() const;

    // The application's default library; nothing when the application registered no kernels.
    std::shared_ptr<ComputeLibrary> newDefaultLibrary() const;

    struct PipelineResult {
        std::shared_ptr<ComputePipelineState> pipeline;
        std::string error; // set when there is no pipeline
    };
    PipelineResult newComputePipelineState(std::shared_ptr<ComputeFunction> function) const;

    std::shared_ptr<CommandQueue> newCommandQueue();

    // A fault a test or script can switch on: texture caches made on this device fail, as when
    // the device runs out of the memory it maps buffers with.
    void setTextureCacheCreationFails(bool fails) { m_textureCacheCreationFails = fails; }
    bool textureCacheCreationFails() const { return m_textureCacheCreationFails; }

    ComputeWorkerPool& workers() const { return *m_workers; }

private:
    explicit ComputeDevice(size_t workerCount);

    std::string m_name;
    std::unique_ptr<ComputeWorkerPool> m_workers;
    std::atomic<bool> m_textureCacheCreationFails { false }; // set by tests, read by the texture cache
};

}
