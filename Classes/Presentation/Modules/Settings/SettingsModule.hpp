#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsModuleInput.hpp"

#include <memory>

namespace kit {
class ViewController;
}

// A built settings module: `view` is the navigation controller around the settings screen, ready
// to be presented; `input` is its presenter. The navigation controller keeps the whole module alive.
struct SettingsModule {
    std::shared_ptr<kit::ViewController> view;
    std::shared_ptr<SettingsModuleInput> input;
};
