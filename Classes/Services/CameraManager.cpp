/*
 * Checks camera, microphone and photo permissions and shows alerts that send the user to Settings.
 * CameraManager holds no state, so alerts and their actions build fresh instances. Deferred alerts
 * reach the main queue through onMain, and the system's permission answers are also handed back on
 * the main queue. Each alert is presented by whatever topPresenter() returns.
 */
#include "Classes/Services/CameraManager.hpp"

#include "Classes/Services/TopPresenter.hpp"
#include "Kit/Capture/AudioSession.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"

#include <string>
#include <vector>

namespace {

using kit::AlertAction;
using kit::AuthorizationStatus;

// Three of the alerts share this title; each message lists the steps for its own permission.
constexpr const char* restrictedTitle = "Restricted";
constexpr const char* cameraMessage = "It looks like your privacy settings are preventing us from accessing your camera. "
                                      "You can fix this by doing the following:\n\n1. Press on Settings.\n\n"
                                      "2. Turn the Camera on.\n\n3. Open this app and try again.";
constexpr const char* microphoneMessage = "It looks like your privacy settings are preventing us from accessing your microphone. "
                                          "You can fix this by doing the following:\n\n1. Press on Settings.\n\n"
                                          "2. Turn the Microphone on.\n\n3. Open this app and try again.";
constexpr const char* photoLibraryMessage = "It looks like your privacy settings are preventing us from accessing your Photo library. "
                                            "You can fix this by doing the following:\n\n1. Press Settings.\n\n"
                                            "2. Press the Photos.\n\n3. Check All Photos.";
constexpr const char* multiCamTitle = "Your device does not support using multiple cameras";
constexpr const char* multiCamMessage = "\nBut,\nyou can try our other apps";

// What happens later runs on a fresh instance: the manager has no state, and the caller's
// instance may be gone by then.
void onMain(void (CameraManager::*operation)())
{
    // Only the member pointer is captured, so nothing ties the block to the instance that
    // scheduled it.
    kit::DispatchQueue::main()->async([operation] {
        CameraManager manager;
        (manager.*operation)();
    });
}

AlertAction settingsAction()
{
    // Tapping Settings opens the app's settings page and prints whether that succeeded.
    return AlertAction("Settings", AlertAction::Style::defaultStyle, [](const AlertAction&) {
        CameraManager().openAppSettings([](bool success) {
            kit::Console::print(std::string("Settings opened: ") + (success ? "true" : "false"));
        });
    });
}

void present(const char* title, const char* message, std::vector<AlertAction> actions)
{
    auto presenter = topPresenter();
    // With no controller to present from, the alert is dropped.
    if (!presenter)
        return;
    auto alert = std::make_shared<kit::AlertController>(title, message, kit::AlertController::Style::alert);
    for (auto& action : actions)
        alert->addAction(std::move(action));
    presenter->present(alert, true);
}

}

void CameraManager::checkCameraAuthorization(std::function<void(bool granted)> completion)
{
    switch (kit::CaptureDevice::authorizationStatus(kit::MediaType::video)) {
    case AuthorizationStatus::notDetermined:
        // The caller starts its session at once and learns the user's answer later.
        completion(false);
        // In this case completion runs twice: false at once, then the user's answer, delivered on
        // the main queue after the request's callback.
        kit::CaptureDevice::requestAccess(kit::MediaType::video, [completion = std::move(completion)](bool granted) {
            kit::DispatchQueue::main()->async([completion, granted] { completion(granted); });
        });
        return;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
        // The alert is only queued, so completion(false) runs before it appears.
        onMain(&CameraManager::showCameraAlert);
        completion(false);
        return;
    case AuthorizationStatus::authorized:
        completion(true);
        return;
    case AuthorizationStatus::limited:
        return; // not a camera status
    }
}

void CameraManager::checkMultiCamSupport()
{
    // Nothing is returned; the only effect of missing multi-camera support is the queued alert.
    if (!kit::CaptureMultiCamSession::isMultiCamSupported())
        onMain(&CameraManager::showMultiCamUnsupportedAlert);
}

void CameraManager::checkMicrophoneAuthorization(std::function<void(bool granted)> completion)
{
    using Permission = kit::AudioSession::RecordPermission;
    switch (kit::AudioSession::sharedInstance().recordPermission()) {
    case Permission::denied:
        onMain(&CameraManager::showMicrophoneAlert);
        completion(false);
        return;
    case Permission::undetermined:
        // Unlike the camera check, completion runs once here, only after the user answers, and on
        // the main queue.
        kit::AudioSession::sharedInstance().requestRecordPermission([completion = std::move(completion)](bool granted) {
            kit::DispatchQueue::main()->async([completion, granted] { completion(granted); });
        });
        return;
    case Permission::granted:
        completion(true);
        return;
    }
    // Reached only when recordPermission returns a value outside the three handled ones.
    kit::Console::print("Unknown case");
}

void CameraManager::checkPhotoLibraryAuthorization(std::function<void(bool authorized)> completion)
{
    switch (kit::PhotoLibrary::authorizationStatus()) {
    case AuthorizationStatus::notDetermined:
        kit::PhotoLibrary::requestAuthorization([completion = std::move(completion)](AuthorizationStatus status) {
            kit::DispatchQueue::main()->async([completion, status] {
                // Any answer other than authorized, limited included, shows the alert before
                // completion gets false.
                bool authorized = status == AuthorizationStatus::authorized;
                if (!authorized)
                    CameraManager().showPhotoLibraryAlert();
                completion(authorized);
            });
        });
        return;
    case AuthorizationStatus::authorized:
        completion(true);
        return;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
    case AuthorizationStatus::limited:
        // Here the alert is presented directly on the caller's thread, without onMain.
        showPhotoLibraryAlert();
        return;
    }
}

void CameraManager::showCameraAlert()
{
    present(restrictedTitle, cameraMessage, { settingsAction() });
}

void CameraManager::showMicrophoneAlert()
{
    present(restrictedTitle, microphoneMessage, { settingsAction() });
}

void CameraManager::showPhotoLibraryAlert()
{
    // Only this alert adds a "Not now" cancel action beside Settings.
    present(restrictedTitle, photoLibraryMessage, { settingsAction(), AlertAction("Not now", AlertAction::Style::cancel) });
}

void CameraManager::showMultiCamUnsupportedAlert()
{
    // The single action opens the developer page; this alert has no cancel button.
    present(multiCamTitle, multiCamMessage, { AlertAction("More Apps", AlertAction::Style::defaultStyle, [](const AlertAction&) {
        CameraManager().openDeveloperPage();
    }) });
}

void CameraManager::openAppSettings(std::function<void(bool success)> completion)
{
    // The literal letters "BundleID" follow the settings address, not the application's identifier.
    auto url = kit::URL::fromString(std::string(kit::Application::openSettingsURLString) + "BundleID");
    auto& application = kit::Application::shared();
    // When no URL can be built or the application cannot open it, nothing happens and completion
    // is not called.
    if (!url || !application.canOpenURL(*url))
        return;
    application.openURL(*url, {}, std::move(completion));
}

void CameraManager::openDeveloperPage()
{
    // The page address comes from the main bundle's info dictionary; a missing key or unparsable
    // text does nothing.
    auto text = kit::Bundle::main().objectForInfoDictionaryKey(developerPageURLKey);
    auto url = text ? kit::URL::fromString(*text) : std::nullopt;
    if (!url)
        return;
    kit::Application::shared().openURL(*url);
}
