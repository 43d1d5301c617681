#pragma once

#include "Classes/DI/ModuleAssembly.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsModule.hpp"

// Builds the onboarding module from the storyboard "Permissions". Lives while it builds.
class PermissionsAssembly final : public ModuleAssembly {
public:
    using ModuleAssembly::ModuleAssembly;

    // The screen is not shown; the caller puts it on screen. A storyboard without the screen's
    // controller ends the program.
    PermissionsModule build();
};
