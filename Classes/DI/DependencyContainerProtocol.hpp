#pragma once

#include "Classes/DI/AssemblyFactoryProtocol.hpp"

#include <memory>
#include <type_traits>

class DependencyContainer;

// Registers assembly types: apply<PermissionsAssembly>(). An assembly type is made from the
// container it is resolved on.
class DependencyContainerProtocol {
public:
    virtual ~DependencyContainerProtocol() = default;

    template<typename T>
    void apply()
    {
        static_assert(std::is_constructible_v<T, std::shared_ptr<DependencyContainer>>, "an assembly is made from its container");
        applyType({ typeid(T), [](const std::shared_ptr<DependencyContainer>& container) { return std::static_pointer_cast<void>(std::make_shared<T>(container)); } });
    }

protected:
    virtual void applyType(AssemblyFactoryProtocol::AssemblyType assemblyType) = 0;
};
