#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

#include <map>
#include <memory>
#include <string>

namespace kit {

class ComputeFunction;

// A library of kernels by name. The application's default library is made of the kernels it
// registers at start-up (where a phone build would compile its shader source into the bundle);
// a device has no default library while none is registered. Thread-safe.
class ComputeLibrary {
public:
    explicit ComputeLibrary(std::map<std::string, KernelDescriptor> kernels);

    // Nothing when the library holds no kernel of that name.
    std::shared_ptr<ComputeFunction> newFunction(const std::string& name) const;
    std::vector<std::string> functionNames() const;

    static void registerDefaultKernel(KernelDescriptor kernel);
    static void unregisterDefaultKernel(const std::string& name);
    // A snapshot of the registered kernels; nothing when there are none.
    static std::shared_ptr<ComputeLibrary> makeDefault();

private:
    std::map<std::string, KernelDescriptor> m_kernels;
};

}
