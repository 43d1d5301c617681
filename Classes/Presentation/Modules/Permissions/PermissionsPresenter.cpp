/*
 * Drives the onboarding walk. configure() points the view's load and continue closures at the
 * presenter, and viewDidLoad starts the button's pulse and the animation. Each continue tap chains
 * the camera, microphone and, where multi-cam is supported, notification requests. The platform's
 * callbacks hop back to the main queue through onMainIfAlive, and markAccepted ends the walk by
 * storing the flag and posting the notification.
 */
#include "Classes/Presentation/Modules/Permissions/PermissionsPresenter.hpp"

#include "Classes/Presentation/Modules/Permissions/PermissionsViewInput.hpp"
#include "Classes/Presentation/Modules/Permissions/StartPulse.hpp"
#include "Classes/Services/PushNotificationManager.hpp"
#include "Kit/Capture/AudioSession.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/UI/Controls/Button.hpp"

namespace {

constexpr const char* acceptedKey = "arePermissionsAccepted";
constexpr const char* acceptedNotification = "permissionsAccepted";

// Runs `step` on the presenter on the main queue, if it is still there by then.
void onMainIfAlive(std::weak_ptr<PermissionsPresenter> presenter, void (PermissionsPresenter::*step)())
{
    // Only a weak reference crosses the queue, so a pending step never keeps the presenter alive;
    // once the view and its dispose bag are gone, the step is dropped.
    kit::DispatchQueue::main()->async([presenter = std::move(presenter), step] {
        if (auto strong = presenter.lock())
            ((*strong).*step)();
    });
}

}

PermissionsPresenter::PermissionsPresenter(std::shared_ptr<PermissionsInteractorProtocol> interactor, std::shared_ptr<PermissionsRouterProtocol> router)
    : m_interactor(std::move(interactor))
    , m_router(std::move(router))
    , m_defaults(kit::UserDefaults::standard())
{
}

void PermissionsPresenter::configure(const std::shared_ptr<PermissionsViewInput>& view)
{
    m_view = view;
    view->setOnViewDidLoad([weak = weak_from_this()] {
        if (auto presenter = weak.lock())
            presenter->viewDidLoad();
    });
    view->setOnContinue([weak = weak_from_this()] {
        if (auto presenter = weak.lock())
            presenter->requestPermissions();
    });
}

void PermissionsPresenter::viewDidLoad()
{
    auto view = m_view.lock();
    if (!view)
        return;
    // connectedContinueButton() ends the program if the outlet is unset, so the dereference needs
    // no check.
    startPulse(*view->connectedContinueButton());
    view->setupAnimation();
}

void PermissionsPresenter::requestPermissions()
{
    // The answers are not looked at: a refusal is the capture screen's to explain.
    kit::CaptureDevice::requestAccess(kit::MediaType::video, [weak = weak_from_this()](bool) {
        onMainIfAlive(weak, &PermissionsPresenter::requestMicrophone);
    });
}

void PermissionsPresenter::requestMicrophone()
{
    kit::AudioSession::sharedInstance().requestRecordPermission([weak = weak_from_this()](bool) {
        onMainIfAlive(weak, &PermissionsPresenter::finishPermissions);
    });
}

void PermissionsPresenter::finishPermissions()
{
    auto weak = weak_from_this();
    // Without multi-cam support, the notification prompt is skipped and acceptance is recorded at
    // once.
    if (!kit::CaptureMultiCamSession::isMultiCamSupported()) {
        markAccepted(weak);
        return;
    }
    // The notification answer is ignored as well; markAccepted is static, so it can still post
    // after the presenter has gone.
    PushNotificationManager().promptForNotifications([weak](bool) { markAccepted(weak); });
}

void PermissionsPresenter::markAccepted(const std::weak_ptr<PermissionsPresenter>& presenter)
{
    if (auto strong = presenter.lock()) {
        strong->m_defaults.setBool(acceptedKey, true);
        strong->m_defaults.synchronize();
    }
    // Posted even when no presenter is left to write the flag, so listeners still learn that the
    // walk ended.
    kit::NotificationCenter::defaultCenter().post(acceptedNotification);
}
