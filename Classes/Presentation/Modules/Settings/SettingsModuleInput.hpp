#pragma once

// What a caller may ask of a built settings module; nothing so far, as the screen only shows fixed
// content.
class SettingsModuleInput {
public:
    virtual ~SettingsModuleInput() = default;
};
