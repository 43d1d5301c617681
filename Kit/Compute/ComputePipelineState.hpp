#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

#include <memory>

namespace kit {

class ComputeFunction;

// A kernel made ready to dispatch, with the limits the encoder's threadgroup arithmetic uses.
// Immutable, thread-safe.
class ComputePipelineState {
public:
    explicit ComputePipelineState(std::shared_ptr<const ComputeFunction> function);

    size_t threadExecutionWidth() const { return 32; }
    size_t maxTotalThreadsPerThreadgroup() const { return 1024; }
    const ComputeFunction& function() const { return *m_function; }

private:
    std::shared_ptr<const ComputeFunction> m_function;
};

}
