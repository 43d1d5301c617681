#include "Kit/Device/Phone.hpp"

#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/Volume.hpp"

namespace kit {

Phone& Phone::shared()
{
    // Never destroyed, as the hardware outlives the process: a capture session the application did
    // not stop before it returned from main still asks the phone on its threads during exit.
    static Phone* phone = new Phone;
    return *phone;
}

Phone::Phone()
    : m_controls(new PhoneControls(*this))
{
    reset();
}

Phone::~Phone() = default;

void Phone::reset(DeviceProfile profile)
{
    // The folder is made by the store's first write, so a phone that is never asked leaves the
    // sandbox as it found it.
    auto store = PrivacyStore::create(Sandbox::root() / "Device" / "privacy.json");
    auto fresh = std::make_shared<const DeviceProfile>(std::move(profile));
    {
        // No control runs half on the old phone and half on the new one.
        std::lock_guard serial(m_controls->m_serial);
        std::lock_guard lock(m_mutex);
        std::swap(m_privacyStore, store);
        m_profile = std::move(fresh);
        m_state = State {};
        m_events.removeAll();
        Volume::setSimulatedLimit(std::nullopt);
    }
    // The old store goes here, outside the locks: its queue finishes the completions already
    // posted, and they may read the phone or pull a control.
    store.reset();
}

std::shared_ptr<const DeviceProfile> Phone::profile() const
{
    std::lock_guard lock(m_mutex);
    return m_profile;
}

std::shared_ptr<PrivacyStore> Phone::privacyStore() const
{
    std::lock_guard lock(m_mutex);
    return m_privacyStore;
}

DeviceOrientation Phone::orientation() const
{
    std::lock_guard lock(m_mutex);
    return m_state.orientation;
}

ApplicationState Phone::applicationState() const
{
    std::lock_guard lock(m_mutex);
    return m_state.applicationState;
}

std::optional<InterruptionReason> Phone::interruption() const
{
    std::lock_guard lock(m_mutex);
    return m_state.interruption;
}

SystemPressureState Phone::systemPressure() const
{
    std::lock_guard lock(m_mutex);
    return m_state.systemPressure;
}

bool Phone::isCameraAvailable(CameraPosition position) const
{
    std::lock_guard lock(m_mutex);
    return m_profile->camera(position) && !m_state.takenCameras.contains(position);
}

DiskSpace Phone::diskSpace() const
{
    return { Volume::simulatedLimit() };
}

}
