/*
 * Passes registrations to the assembly factory. Looks types up by key text, and builds each
 * assembly on this container. Lookup and build fail fatally when a type is unregistered, or when
 * another type shares its key text.
 */
#include "Classes/DI/DependencyContainer.hpp"

#include "Classes/DI/ObjectKey.hpp"
#include "Kit/Foundation/FatalError.hpp"

// Made through make_shared, so that shared_from_this() in resolveAssembly has an owner to share.
std::shared_ptr<DependencyContainer> DependencyContainer::create(std::shared_ptr<AssemblyFactoryProtocol> assemblyFactory)
{
    return std::make_shared<DependencyContainer>(std::move(assemblyFactory));
}

DependencyContainer::DependencyContainer(std::shared_ptr<AssemblyFactoryProtocol> assemblyFactory)
    : m_assemblyFactory(std::move(assemblyFactory))
{
}

void DependencyContainer::applyType(AssemblyFactoryProtocol::AssemblyType assemblyType)
{
    m_assemblyFactory->apply(std::move(assemblyType));
}

// Every call makes a new assembly; none is kept.
std::shared_ptr<void> DependencyContainer::resolveAssembly(std::type_index type)
{
    // The lookup is by key text, so a different type with the same plain name can be found here.
    auto* registered = m_assemblyFactory->assemblyType(type);
    if (!registered)
        kit::fatalError("Assemblay '" + ObjectKey::plainName(type) + "' has't been registered, use 'apply( _:)' method", "Duvik/AssemblyFactory");
    // Another type under the same key text: two assembly types share a plain name.
    if (registered->type != type)
        kit::fatalError("Assemblay '" + ObjectKey::plainName(type) + "' is registered as another type of the same name", "Duvik/AssemblyFactory");
    // The new assembly holds this container strongly, keeping it alive while it builds.
    return registered->make(shared_from_this());
}
