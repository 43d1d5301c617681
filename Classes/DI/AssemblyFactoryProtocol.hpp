#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

class DependencyContainer;

// The registry of assembly types. An entry is a type with the way to make an assembly of it on a
// container; the key is the type's key text (ObjectKey).
class AssemblyFactoryProtocol {
public:
    struct AssemblyType {
        std::type_index type;
        std::function<std::shared_ptr<void>(const std::shared_ptr<DependencyContainer>&)> make;
    };

    virtual ~AssemblyFactoryProtocol() = default;
    virtual void apply(AssemblyType assemblyType) = 0;
    // Nothing when the type was never applied.
    virtual const AssemblyType* assemblyType(std::type_index type) const = 0;
};
