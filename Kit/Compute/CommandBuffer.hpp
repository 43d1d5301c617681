#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

class CommandQueue;
class ComputeCommandEncoder;
class ComputePipelineState;
class PixelBuffer;

// One dispatch as an encoder records it.
struct ComputeDispatch {
    std::string label;
    std::shared_ptr<ComputePipelineState> pipeline;
    KernelArguments arguments;
    ComputeSize threadgroups;
    ComputeSize threadsPerThreadgroup;
};

// Work encoded for the compute workers. commit() returns at once; the work runs later on the
// queue's thread, after which the completion handlers run there and waiters wake. Until then every
// pixel buffer behind a texture the kernels write is marked as pending, so CPU readers wait.
// Thread contract: encode and commit on one thread; status, waiting and handlers from any.
class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    enum class Status { notEnqueued, committed, completed, error };
    using CompletedHandler = std::function<void(CommandBuffer&)>;

    explicit CommandBuffer(std::shared_ptr<CommandQueue> queue);

    // Nothing once committed or while another encoder is still open.
    std::shared_ptr<ComputeCommandEncoder> computeCommandEncoder();

    void addCompletedHandler(CompletedHandler handler);
    void commit();
    void waitUntilCompleted();

    Status status() const;
    std::string error() const;

private:
    friend class ComputeCommandEncoder;
    friend class CommandQueue;

    void record(ComputeDispatch dispatch);
    void encoderEnded();
    void execute();
    bool run(const ComputeDispatch& dispatch);
    void forEachWrittenBuffer(const std::function<void(PixelBuffer&)>& action);

    std::shared_ptr<CommandQueue> m_queue;
    // Encoding state: only the encoding thread touches these before commit; the queue's thread
    // reads m_dispatches after commit hands the buffer over.
    std::vector<ComputeDispatch> m_dispatches;
    bool m_encoderOpen { false };
    std::vector<CompletedHandler> m_handlers;

    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    Status m_status { Status::notEnqueued }; // guarded by m_mutex; written by commit and the queue's thread
    std::string m_error;                     // guarded by m_mutex
};

}
