#pragma once

namespace kit {

// Why the system stopped the camera session for a while, with the platform's numbers.
enum class InterruptionReason : int {
    videoDeviceNotAvailableInBackground = 1,
    audioDeviceInUseByAnotherClient = 2,
    videoDeviceInUseByAnotherClient = 3,
    videoDeviceNotAvailableWithMultipleForegroundApps = 4,
    videoDeviceNotAvailableDueToSystemPressure = 5,
};

}
