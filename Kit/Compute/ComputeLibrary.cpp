/*
 * Keeps a process-wide registry of kernel descriptors under a mutex and builds libraries as copies
 * of it, so later registrations do not change a library already made. Each function lookup copies
 * the descriptor into a new ComputeFunction.
 */
#include "Kit/Compute/ComputeLibrary.hpp"

#include "Kit/Compute/ComputeFunction.hpp"

#include <mutex>

namespace kit {

namespace {

struct DefaultKernels {
    std::mutex mutex;
    std::map<std::string, KernelDescriptor> kernels; // guarded by mutex
};

DefaultKernels& defaultKernels()
{
    // A function-local static is initialised once, on first use, even when several threads reach
    // it together.
    static DefaultKernels registry;
    return registry;
}

}

ComputeLibrary::ComputeLibrary(std::map<std::string, KernelDescriptor> kernels)
    : m_kernels(std::move(kernels))
{
}

std::shared_ptr<ComputeFunction> ComputeLibrary::newFunction(const std::string& name) const
{
    auto it = m_kernels.find(name);
    if (it == m_kernels.end())
        return nullptr;
    return std::make_shared<ComputeFunction>(it->second);
}

std::vector<std::string> ComputeLibrary::functionNames() const
{
    std::vector<std::string> names;
    // Names come out in the map's sorted order.
    for (auto& [name, kernel] : m_kernels)
        names.push_back(name);
    return names;
}

void ComputeLibrary::registerDefaultKernel(KernelDescriptor kernel)
{
    auto& registry = defaultKernels();
    std::lock_guard lock(registry.mutex);
    auto name = kernel.name;
    // Registering a name again replaces the earlier kernel.
    registry.kernels.insert_or_assign(name, std::move(kernel));
}

void ComputeLibrary::unregisterDefaultKernel(const std::string& name)
{
    auto& registry = defaultKernels();
    std::lock_guard lock(registry.mutex);
    registry.kernels.erase(name);
}

std::shared_ptr<ComputeLibrary> ComputeLibrary::makeDefault()
{
    auto& registry = defaultKernels();
    std::lock_guard lock(registry.mutex);
    if (registry.kernels.empty())
        return nullptr;
    return std::make_shared<ComputeLibrary>(registry.kernels);
}

}
