#pragma once

#include "Kit/Device/ApplicationState.hpp"
#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/CameraPosition.hpp"
#include "Kit/Device/DeviceOrientation.hpp"
#include "Kit/Device/InterruptionReason.hpp"
#include "Kit/Device/PrivacyService.hpp"
#include "Kit/Device/SystemPressureState.hpp"

#include <cstdint>
#include <mutex>
#include <optional>

namespace kit {

class Phone;

// What a test, a script or the desktop host does to the phone: the user answering a prompt or
// turning the phone, the system sending the application away and back, stopping the camera,
// failing, heating up, another application taking a camera, the disk filling. Each control
// changes the phone's state and then notifies the matching list of Phone::events() on the
// caller's thread; a control that changes nothing notifies nothing. A call the phone's state does
// not allow is refused with one console line and false.
//
// The system's own consequences come with the control, as on a phone: going to the background
// interrupts the camera session (videoDeviceNotAvailableInBackground) and coming back ends that
// interruption; shutdown pressure interrupts it (videoDeviceNotAvailableDueToSystemPressure) and
// pressure below shutdown ends that one. Whether a taken camera interrupts a session is the
// session's to decide: only it knows which cameras it uses.
//
// Thread-safe. Controls are serialized, so observers see events in the order of the changes;
// an observer may read the phone and pull further controls from inside a notification, but must
// not wait there for another thread that pulls one.
class PhoneControls {
public:
    // The user answers the oldest open permission prompt, or the one for `service`.
    bool answerPrompt(AuthorizationStatus answer);
    bool answerPrompt(PrivacyService service, AuthorizationStatus answer);
    // The user changes a permission in the system settings.
    bool setPermission(PrivacyService service, AuthorizationStatus status);

    void rotate(DeviceOrientation orientation);

    // active → inactive → background; from inactive only the last step.
    bool enterBackground();
    // background → inactive → active.
    bool enterForeground();

    // One interruption at a time: the same reason again changes nothing; another reason while one
    // lasts is refused.
    bool interruptSession(InterruptionReason reason);
    bool endInterruption();

    void postRuntimeError(int32_t code);
    void setSystemPressure(SystemPressureLevel level, uint32_t factors = SystemPressureFactor::none);

    // Another client takes the camera at `position`, and gives it back.
    bool takeCamera(CameraPosition position);
    bool returnCamera(CameraPosition position);

    // Limits what the application may still write (nothing: no limit); fillDisk() leaves none.
    void setAvailableDiskSpace(std::optional<uint64_t> bytes);
    void fillDisk() { setAvailableDiskSpace(0); }

private:
    friend class Phone;
    explicit PhoneControls(Phone& phone);

    // Caller holds m_serial for these. Sets the state, then tells the observers.
    void step(ApplicationState next, ApplicationTransition transition);
    // `report`: print why a refused interruption was refused.
    bool interrupt(InterruptionReason reason, bool report);
    bool endInterruption(std::optional<InterruptionReason> onlyReason, bool report);
    bool setCameraTaken(CameraPosition position, bool taken);

    Phone& m_phone;
    // Held for a whole control, notifications included; recursive so that an observer may pull
    // another control. Phone::reset() takes it too.
    std::recursive_mutex m_serial;
};

}
