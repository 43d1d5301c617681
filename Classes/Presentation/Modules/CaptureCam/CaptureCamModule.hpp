#pragma once

#include "Classes/Presentation/Modules/CaptureCam/CaptureCamModuleInput.hpp"

#include <memory>

namespace kit {
class ViewController;
}

// A built capture module: `view` is the capture screen, which keeps the whole module alive;
// `input` is its presenter.
struct CaptureCamModule {
    std::shared_ptr<kit::ViewController> view;
    std::shared_ptr<CaptureCamModuleInput> input;
};
