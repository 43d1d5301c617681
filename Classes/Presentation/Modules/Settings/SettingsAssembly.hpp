#pragma once

#include "Classes/DI/ModuleAssembly.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsModule.hpp"

// Builds the settings module: the "Settings" storyboard's controller with its presenter,
// interactor and router, inside a new navigation controller ready to be presented. Main thread only.
class SettingsAssembly final : public ModuleAssembly {
public:
    using ModuleAssembly::ModuleAssembly;

    SettingsModule build() const;
};
