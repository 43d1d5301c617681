/*
 * Wraps the function a pipeline was made from and keeps it alive.
 */
#include "Kit/Compute/ComputePipelineState.hpp"

#include "Kit/Compute/ComputeFunction.hpp"

namespace kit {

ComputePipelineState::ComputePipelineState(std::shared_ptr<const ComputeFunction> function)
    : m_function(std::move(function))
{
}

}
