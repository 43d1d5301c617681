#pragma once

#include "Classes/DI/ModuleAssembly.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamModule.hpp"

// Builds the capture module: the screen from the storyboard "CaptureCam", its router, interactor
// and presenter. Main thread only.
class CaptureCamAssembly final : public ModuleAssembly {
public:
    using ModuleAssembly::ModuleAssembly;
    CaptureCamModule build() const;
};
