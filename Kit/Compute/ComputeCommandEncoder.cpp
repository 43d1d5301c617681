/*
 * Keeps the pipeline, texture and byte bindings in the encoder and copies the current set into the
 * command buffer on every dispatch. Changing a binding therefore affects only later dispatches.
 * endEncoding() lets the buffer hand out a new encoder and detaches this one, after which
 * dispatching is fatal.
 */
#include "Kit/Compute/ComputeCommandEncoder.hpp"

#include "Kit/Foundation/FatalError.hpp"

namespace kit {

namespace {

void requireIndex(size_t index, size_t limit)
{
    // Binding past the argument table is a programming error in the caller, as on the platform.
    if (index >= limit)
        fatalError("argument index " + std::to_string(index) + " is out of range", "Kit/ComputeCommandEncoder");
}

}

ComputeCommandEncoder::ComputeCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer)
    : m_commandBuffer(std::move(commandBuffer))
{
}

void ComputeCommandEncoder::setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline)
{
    m_pipeline = std::move(pipeline);
}

void ComputeCommandEncoder::setTexture(std::shared_ptr<Texture> texture, size_t index)
{
    requireIndex(index, maximumKernelTextures);
    m_arguments.textures[index] = std::move(texture);
}

void ComputeCommandEncoder::setBytes(const void* bytes, size_t length, size_t index)
{
    requireIndex(index, maximumKernelBuffers);
    auto* begin = static_cast<const uint8_t*>(bytes);
    // The bytes are copied now, so the caller may reuse its memory straight away. A length of 0
    // leaves an empty block, which KernelArguments::read reports as missing.
    m_arguments.buffers[index].assign(begin, begin + length);
}

void ComputeCommandEncoder::dispatchThreadgroups(ComputeSize threadgroupsPerGrid, ComputeSize threadsPerThreadgroup)
{
    if (!m_commandBuffer)
        fatalError("dispatch after endEncoding", "Kit/ComputeCommandEncoder");
    m_commandBuffer->record({ m_label, m_pipeline, m_arguments, threadgroupsPerGrid, threadsPerThreadgroup });
}

void ComputeCommandEncoder::endEncoding()
{
    // A second endEncoding() does nothing.
    if (!m_commandBuffer)
        return;
    m_commandBuffer->encoderEnded();
    m_commandBuffer.reset();
}

}
