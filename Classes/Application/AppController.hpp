#pragma once

#include "Classes/Application/AppControllerProtocol.hpp"

#include <memory>

class DependencyContainer;

namespace kit {
class NotificationObserver;
class UserDefaults;
class Window;
}

// The root controller: makes the dependency container, registers the three module assemblies and
// puts the first screen into the window: the permissions onboarding inside a navigation
// controller until the user has finished it once, the capture screen from then on. When the
// onboarding announces its end, the capture screen replaces it. Main thread only.
class AppController final : public AppControllerProtocol, public std::enable_shared_from_this<AppController> {
public:
    static constexpr const char* permissionsAcceptedKey = "arePermissionsAccepted";
    static constexpr const char* permissionsAcceptedNotification = "permissionsAccepted";

    explicit AppController(std::shared_ptr<kit::Window> window);

    void start() override;
    // Builds the first module for the onboarding flag as it stands and makes it the root.
    void setupInitialModulee();

    const std::shared_ptr<DependencyContainer>& container() const { return m_container; }
    const std::shared_ptr<kit::Window>& window() const { return m_window; }

private:
    const std::shared_ptr<kit::Window> m_window;
    std::shared_ptr<DependencyContainer> m_container;
    kit::UserDefaults& m_defaults;
    // Never removed: the onboarding ends once per install, and a later post finds the flag set.
    std::shared_ptr<kit::NotificationObserver> m_permissionsObserver;
};
