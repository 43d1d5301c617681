#pragma once

#include "Classes/DI/AssemblyFactoryProtocol.hpp"

#include <map>
#include <string>

// The registry, filled once at launch and only read afterwards. Main thread only.
class AssemblyFactory : public AssemblyFactoryProtocol {
public:
    // Replaces an entry of the same key text: applying a type twice leaves one entry.
    void apply(AssemblyType assemblyType) override;
    const AssemblyType* assemblyType(std::type_index type) const override;

    const std::map<std::string, AssemblyType>& assemblyCollection() const { return m_assemblyCollection; }

private:
    std::map<std::string, AssemblyType> m_assemblyCollection;
};
