/*
 * Stores assembly types in a map keyed by the key text of the type alone. A type never applied
 * gives nullptr.
 */
#include "Classes/DI/AssemblyFactory.hpp"

#include "Classes/DI/ObjectKey.hpp"

void AssemblyFactory::apply(AssemblyType assemblyType)
{
    m_assemblyCollection.insert_or_assign(ObjectKey::keyText(assemblyType.type), std::move(assemblyType));
}

const AssemblyFactoryProtocol::AssemblyType* AssemblyFactory::assemblyType(std::type_index type) const
{
    auto found = m_assemblyCollection.find(ObjectKey::keyText(type));
    return found == m_assemblyCollection.end() ? nullptr : &found->second;
}
