#pragma once

// The settings module's business side; the screen stores nothing, so it asks nothing of it.
class SettingsInteractorProtocol {
public:
    virtual ~SettingsInteractorProtocol() = default;
};
