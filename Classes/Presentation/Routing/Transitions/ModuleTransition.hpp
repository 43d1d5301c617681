#pragma once

#include "Classes/DI/ObjectKey.hpp"
#include "Classes/Presentation/Routing/Transitions/AnyModuleTransition.hpp"
#include "Classes/Presentation/Routing/Transitions/ModuleTransitionDestination.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"

#include <functional>
#include <memory>
#include <typeinfo>

// Hands the destination module's input, of type T, to a configurator when a segue leads there.
// A destination that is no module, or whose input is of another type, is a programming error.
template<typename T>
class ModuleTransition final : public AnyModuleTransition {
public:
    using Configurator = std::function<void(const std::shared_ptr<T>&)>;

    explicit ModuleTransition(Configurator destinationConfigurator)
        : m_destinationConfigurator(std::move(destinationConfigurator))
    {
    }

    void configureWithDestination(const std::shared_ptr<kit::ViewController>& destination) override
    {
        if (!m_destinationConfigurator)
            return;
        auto module = std::dynamic_pointer_cast<ModuleTransitionDestination>(destination);
        if (!module)
            kit::fatalError("ModuleTransition: Destination " + (destination ? destination->description() : std::string("nil")) + " is not ModuleTransitionDestination", "Duvik/ModuleTransition");
        auto input = module->moduleInput();
        auto typed = std::dynamic_pointer_cast<T>(input);
        if (!typed) {
            auto shown = input ? "Optional(" + ObjectKey::plainName(typeid(*input)) + ")" : std::string("nil");
            kit::fatalError("ModuleTransition: Destination moduleInput " + shown + " is not conform to required type " + ObjectKey::plainName(typeid(T)), "Duvik/ModuleTransition");
        }
        m_destinationConfigurator(typed);
    }

private:
    Configurator m_destinationConfigurator;
};
