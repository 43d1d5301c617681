#pragma once

#include "Kit/UI/Application/ApplicationDelegate.hpp"

#include <memory>

class AppControllerProtocol;

// The application's delegate: at the end of launch it puts the first screen up through the root
// controller, then starts the push-notification and analytics clients and brings home the movies
// of recordings a killed run left behind. Main thread only.
class AppDelegate final : public kit::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(kit::Application& application, const LaunchOptions& launchOptions) override;

    const std::shared_ptr<kit::Window>& window() const override { return m_window; }
    void setWindow(std::shared_ptr<kit::Window> window) override { m_window = std::move(window); }
    const std::shared_ptr<AppControllerProtocol>& appController() const { return m_appController; }

private:
    std::shared_ptr<kit::Window> m_window;
    std::shared_ptr<AppControllerProtocol> m_appController;
};
