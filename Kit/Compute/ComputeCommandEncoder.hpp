/*
 * Declares the encoder that a command buffer hands out. Each encoder keeps its own label, pipeline
 * and argument table until a dispatch copies them into a ComputeDispatch.
 */
#pragma once

#include "Kit/Compute/CommandBuffer.hpp"

#include <memory>
#include <string>

namespace kit {

class ComputePipelineState;
class Texture;

// Records compute dispatches into its command buffer. Thread-bound to the encoding thread.
class ComputeCommandEncoder {
public:
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& label() const { return m_label; }

    void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline);
    void setTexture(std::shared_ptr<Texture> texture, size_t index);
    void setBytes(const void* bytes, size_t length, size_t index);
    void dispatchThreadgroups(ComputeSize threadgroupsPerGrid, ComputeSize threadsPerThreadgroup);
    void endEncoding();

private:
    friend class CommandBuffer;
    // Private, so that every encoder comes from CommandBuffer::computeCommandEncoder(), which
    // tracks whether one is already open.
    explicit ComputeCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer);

    std::shared_ptr<CommandBuffer> m_commandBuffer; // reset by endEncoding
    std::string m_label;
    std::shared_ptr<ComputePipelineState> m_pipeline;
    KernelArguments m_arguments;
};

}
