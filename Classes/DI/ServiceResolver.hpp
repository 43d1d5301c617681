#pragma once

#include "Classes/DI/ObjectKey.hpp"
#include "Classes/DI/StrongBox.hpp"
#include "Classes/DI/WeakBox.hpp"

#include <memory>
#include <string>
#include <typeindex>

// Shared services by type: kept strongly or weakly, found again by their type. The key text names
// the type in full (its mangled name as the key's name), so two types that share a plain name in
// different namespaces never take each other's place. A service nobody put in, or one that is gone
// from the weak box, is absent.
class ServiceResolver : public virtual StrongBox, public virtual WeakBox {
public:
    template<typename T>
    static std::string serviceKey() { return ObjectKey::keyText(typeid(T), typeid(T).name()); }

    template<typename T>
    void keepStrongly(std::shared_ptr<T> service)
    {
        strongBoxHolder()[serviceKey<T>()] = std::move(service);
    }

    template<typename T>
    void keepWeakly(const std::shared_ptr<T>& service)
    {
        weakBoxHolder().insert_or_assign(serviceKey<T>(), WeakContainer<void>(service));
    }

    // The strong box first, then the weak one.
    template<typename T>
    std::shared_ptr<T> service()
    {
        auto key = serviceKey<T>();
        if (auto found = strongBoxHolder().find(key); found != strongBoxHolder().end())
            return std::static_pointer_cast<T>(found->second);
        if (auto found = weakBoxHolder().find(key); found != weakBoxHolder().end())
            return std::static_pointer_cast<T>(found->second.value());
        return nullptr;
    }
};
