#pragma once

#include "Classes/DI/AssemblyFactoryProtocol.hpp"
#include "Classes/DI/DependencyContainerProtocol.hpp"
#include "Classes/DI/ModuleResolver.hpp"
#include "Classes/DI/ServiceResolver.hpp"

#include <map>
#include <memory>
#include <string>

// The one container of the application: the registry of assembly types, and two boxes for shared
// services. The root controller owns it; assemblies and routers hold it strongly. Made with
// create(), since an assembly it makes holds it. Main thread only.
class DependencyContainer final : public DependencyContainerProtocol, public ModuleResolver, public ServiceResolver, public std::enable_shared_from_this<DependencyContainer> {
public:
    static std::shared_ptr<DependencyContainer> create(std::shared_ptr<AssemblyFactoryProtocol> assemblyFactory);
    explicit DependencyContainer(std::shared_ptr<AssemblyFactoryProtocol> assemblyFactory);

    std::map<std::string, std::shared_ptr<void>>& strongBoxHolder() override { return m_strongBoxHolder; }
    std::map<std::string, WeakContainer<void>>& weakBoxHolder() override { return m_weakBoxHolder; }
    const std::shared_ptr<AssemblyFactoryProtocol>& assemblyFactory() const { return m_assemblyFactory; }

protected:
    void applyType(AssemblyFactoryProtocol::AssemblyType assemblyType) override;
    std::shared_ptr<void> resolveAssembly(std::type_index type) override;

private:
    std::map<std::string, WeakContainer<void>> m_weakBoxHolder;
    std::map<std::string, std::shared_ptr<void>> m_strongBoxHolder;
    std::shared_ptr<AssemblyFactoryProtocol> m_assemblyFactory;
};
