#pragma once

#include "Kit/Device/ApplicationState.hpp"
#include "Kit/Device/CameraPosition.hpp"
#include "Kit/Device/DeviceOrientation.hpp"
#include "Kit/Device/DeviceProfile.hpp"
#include "Kit/Device/DiskSpace.hpp"
#include "Kit/Device/InterruptionReason.hpp"
#include "Kit/Device/PhoneEvents.hpp"
#include "Kit/Device/SystemPressureState.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace kit {

class PhoneControls;
class PrivacyStore;

// The simulated phone the application runs on: its hardware profile, its privacy store, and the
// state the system keeps about it (orientation, application state, session interruption, system
// pressure, cameras taken by other clients, disk space). It changes only through its controls
// (controls()), which tell the libraries above through events(); those libraries read the state
// here and subscribe there, never the other way round.
//
// One shared instance. reset() makes it a phone just switched on: the host calls it at start with
// the profile it chose (after setting the sandbox root), tests call it before and after each test.
// Thread-safe: readers take a small lock; controls are serialized among themselves.
class Phone {
public:
    static Phone& shared();
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // A fresh phone with `profile`: its privacy store read from the current sandbox root's
    // Device/privacy.json with no prompter installed, portrait, active, not interrupted, nominal
    // pressure, every camera available, the disk unlimited, and no observers.
    void reset(DeviceProfile profile = DeviceProfile::defaultProfile());

    std::shared_ptr<const DeviceProfile> profile() const;
    std::shared_ptr<PrivacyStore> privacyStore() const;
    PhoneEvents& events() { return m_events; }
    PhoneControls& controls() { return *m_controls; }

    DeviceOrientation orientation() const;
    ApplicationState applicationState() const;
    std::optional<InterruptionReason> interruption() const;
    SystemPressureState systemPressure() const;
    // False for a camera taken by another client, and for a position the phone has no camera at.
    bool isCameraAvailable(CameraPosition position) const;
    // What the application may still write, as the controls limited it (it counts down as the
    // application writes; see Volume).
    DiskSpace diskSpace() const;

private:
    friend class PhoneControls;

    struct State {
        DeviceOrientation orientation { DeviceOrientation::portrait };
        ApplicationState applicationState { ApplicationState::active };
        std::optional<InterruptionReason> interruption;
        SystemPressureState systemPressure;
        std::set<CameraPosition> takenCameras;
    };

    Phone();

    PhoneEvents m_events;
    const std::unique_ptr<PhoneControls> m_controls;

    mutable std::mutex m_mutex;
    std::shared_ptr<const DeviceProfile> m_profile; // guarded by m_mutex; replaced whole by reset()
    std::shared_ptr<PrivacyStore> m_privacyStore;   // guarded by m_mutex; replaced whole by reset()
    State m_state;                                  // guarded by m_mutex; written by the controls
};

}
