#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/DeviceOrientation.hpp"
#include "Kit/Device/PrivacyService.hpp"

#include <optional>
#include <string>

namespace kit {

// The words the host's scripts and keys use for the phone's controls, and the controls the window
// and the scripts share. Thread-bound to the main thread (the controls themselves are thread-safe).
class HostControls {
public:
    // portrait, upsidedown, left, right, faceup, facedown.
    static std::optional<DeviceOrientation> orientationNamed(const std::string& name);
    // camera, microphone, photos, notifications.
    static std::optional<PrivacyService> serviceNamed(const std::string& name);
    // allow, deny, limited.
    static std::optional<AuthorizationStatus> answerNamed(const std::string& name);

    // A call comes in and takes the camera session away; false when one already lasts.
    static bool interrupt();
    // The interruption ends; false when none lasts.
    static bool resume();
    // The window's key: interrupts, or ends the interruption that lasts.
    static void toggleInterruption();
};

}
