#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

namespace kit {

// A kernel found by name in a library. Immutable, thread-safe.
class ComputeFunction {
public:
    explicit ComputeFunction(KernelDescriptor descriptor)
        : m_descriptor(std::move(descriptor))
    {
    }

    const std::string& name() const { return m_descriptor.name; }
    const KernelDescriptor& descriptor() const { return m_descriptor; }

private:
    KernelDescriptor m_descriptor;
};

}
