#pragma once

#include <memory>

namespace kit {

class CommandBuffer;
class ComputeDevice;
class DispatchQueue;

// Runs committed command buffers one after another, in commit order, on a thread of its own
// ("compute queue"); each dispatch is spread over the device's compute workers. Thread-safe.
class CommandQueue : public std::enable_shared_from_this<CommandQueue> {
public:
    explicit CommandQueue(std::shared_ptr<ComputeDevice> device);
    ~CommandQueue();

    std::shared_ptr<CommandBuffer> commandBuffer();
    const std::shared_ptr<ComputeDevice>& device() const { return m_device; }

private:
    friend class CommandBuffer;
    void submit(std::shared_ptr<CommandBuffer> buffer);

    std::shared_ptr<ComputeDevice> m_device;
    std::shared_ptr<DispatchQueue> m_executor;
};

}
