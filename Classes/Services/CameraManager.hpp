#pragma once

#include <functional>

// The one place that asks whether the camera, the microphone and the photo library may be used,
// asks the user when they never were, and explains a refusal with an alert whose way on opens the
// application's page in the system settings. It also warns when two cameras cannot run at once.
//
// No state: every operation works the same on a fresh instance, and what it schedules for later
// makes its own instance instead of holding on to this one.
//
// Threads: the camera and microphone checks and checkMultiCamSupport() may be called on any queue;
// their immediate completions run on the caller's queue, completions after a request and every
// alert on the main queue. Everything else (the photo-library check, the alerts, opening
// addresses) runs on the main queue.
class CameraManager {
public:
    // Completes with true at once when allowed; with false at once when refused (its alert is
    // scheduled); when never asked, with false at once and then with the answer on the main queue.
    void checkCameraAuthorization(std::function<void(bool granted)> completion);
    // Schedules the two-camera alert when the device cannot run two cameras at once.
    void checkMultiCamSupport();
    // Asks when never asked (answer on the main queue); alerts when refused. Completes at once
    // when decided: true when granted, false when denied.
    void checkMicrophoneAuthorization(std::function<void(bool granted)> completion);
    // When never asked: asks, then on the main queue alerts unless authorized and completes. True
    // at once when authorized; restricted, denied or limited alert and never complete.
    void checkPhotoLibraryAuthorization(std::function<void(bool authorized)> completion);

    // Present their alert on the top presenter, or do nothing without one.
    void showCameraAlert();
    void showMicrophoneAlert();
    void showPhotoLibraryAlert();
    void showMultiCamUnsupportedAlert();

    // Opens the application's page in the system settings when the host can open it; the
    // completion gets whether it opened. Without a way to open it, nothing happens.
    void openAppSettings(std::function<void(bool success)> completion);
    // Opens the maker's page in the store: the address under developerPageURLKey in the bundle's
    // information; nothing when that is missing or not an address.
    void openDeveloperPage();

    static constexpr const char* developerPageURLKey = "DuvikDeveloperPageURL";
};
