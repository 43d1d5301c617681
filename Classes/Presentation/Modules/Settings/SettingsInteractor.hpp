#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsInteractorProtocol.hpp"

// Present for the module's shape: the settings screen reads and stores nothing.
class SettingsInteractor final : public SettingsInteractorProtocol {
};
