#pragma once

#include "Kit/Device/ApplicationState.hpp"
#include "Kit/Device/CameraAvailability.hpp"
#include "Kit/Device/DeviceOrientation.hpp"
#include "Kit/Device/DiskSpace.hpp"
#include "Kit/Device/InterruptionReason.hpp"
#include "Kit/Device/RuntimeError.hpp"
#include "Kit/Device/SystemPressureState.hpp"
#include "Kit/Foundation/ObserverList.hpp"

namespace kit {

// What the phone tells the libraries above it. Each list is notified on the thread that pulled
// the control, after the phone's state changed, so a reader inside an observer sees the new state.
// Permission changes are the privacy store's own list (PrivacyStore::changes()).
struct PhoneEvents {
    ObserverList<DeviceOrientation> orientationChanged;
    ObserverList<ApplicationTransition> applicationTransitions;
    ObserverList<InterruptionReason> sessionWasInterrupted;
    ObserverList<InterruptionReason> sessionInterruptionEnded; // with the reason that ended
    ObserverList<RuntimeError> runtimeErrors;
    ObserverList<SystemPressureState> systemPressureChanged;
    ObserverList<CameraAvailability> cameraAvailabilityChanged;
    ObserverList<DiskSpace> diskSpaceChanged;

    void removeAll()
    {
        orientationChanged.removeAll();
        applicationTransitions.removeAll();
        sessionWasInterrupted.removeAll();
        sessionInterruptionEnded.removeAll();
        runtimeErrors.removeAll();
        systemPressureChanged.removeAll();
        cameraAvailabilityChanged.removeAll();
        diskSpaceChanged.removeAll();
    }
};

}
