#pragma once

#include "Classes/Presentation/Modules/Permissions/PermissionsModuleInput.hpp"

#include <memory>

namespace kit {
class UserDefaults;
}

class PermissionsInteractorProtocol;
class PermissionsRouterProtocol;
class PermissionsViewInput;

// The onboarding's logic. Each tap on continue walks the prompts: the camera, then the microphone,
// then (on a device that runs two cameras at once) notifications; whatever the answers, it then
// records "arePermissionsAccepted" and posts "permissionsAccepted", after which the root
// controller replaces the screen. Each step of the walk holds the presenter weakly and stops when
// it is gone. The view's dispose bag owns the presenter; it owns its interactor and router and
// holds the view weakly. Main thread only: the platform's answers are moved to the main queue
// before the next step.
class PermissionsPresenter final : public PermissionsModuleInput, public std::enable_shared_from_this<PermissionsPresenter> {
public:
    PermissionsPresenter(std::shared_ptr<PermissionsInteractorProtocol> interactor, std::shared_ptr<PermissionsRouterProtocol> router);

    // Keeps the view weakly and sets its closures.
    void configure(const std::shared_ptr<PermissionsViewInput>& view);

    const std::shared_ptr<PermissionsInteractorProtocol>& interactor() const { return m_interactor; }
    const std::shared_ptr<PermissionsRouterProtocol>& router() const { return m_router; }
    std::shared_ptr<PermissionsViewInput> view() const { return m_view.lock(); }

private:
    void viewDidLoad();
    void requestPermissions();
    void requestMicrophone();
    void finishPermissions();
    // Writes the flag while the presenter lives; posts the notification in every case.
    static void markAccepted(const std::weak_ptr<PermissionsPresenter>& presenter);

    const std::shared_ptr<PermissionsInteractorProtocol> m_interactor;
    const std::shared_ptr<PermissionsRouterProtocol> m_router;
    kit::UserDefaults& m_defaults;
    std::weak_ptr<PermissionsViewInput> m_view;
};
