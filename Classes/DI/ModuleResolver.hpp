#pragma once

#include "Classes/DI/StrongBox.hpp"
#include "Classes/DI/WeakBox.hpp"

#include <memory>
#include <typeindex>

// What a router needs of the container: a new assembly of a registered module assembly type, on
// this container. An unregistered type ends the program.
class ModuleResolver : public virtual StrongBox, public virtual WeakBox {
public:
    template<typename T>
    std::shared_ptr<T> resolve()
    {
        return std::static_pointer_cast<T>(resolveAssembly(typeid(T)));
    }

protected:
    // An assembly whose dynamic type is exactly `type`.
    virtual std::shared_ptr<void> resolveAssembly(std::type_index type) = 0;
};
