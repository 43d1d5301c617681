/*
 * Carries out the changes a host, script or test makes to the simulated phone: permission answers,
 * rotation, application life cycle, session interruptions, runtime errors, system pressure,
 * cameras taken by other clients, and the disk limit. Each state-changing control holds m_serial
 * throughout, writes the phone's state under the phone's m_mutex, and releases that lock before
 * notifying events, so observers can read the phone while handling an event. The private step,
 * interrupt and endInterruption do not take m_serial themselves; their callers already hold it.
 * Permission controls go straight to the current privacy store.
 */
#include "Kit/Device/PhoneControls.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/Volume.hpp"

#include <string>

namespace kit {

namespace {

std::string positionName(CameraPosition position)
{
    switch (position) {
    case CameraPosition::back:
        return "back";
    case CameraPosition::front:
        return "front";
    case CameraPosition::unspecified:
        break;
    }
    return "unspecified";
}

}

PhoneControls::PhoneControls(Phone& phone)
    : m_phone(phone)
{
}

// The store is fetched once, so the list and the answer reach the same store even if reset() swaps
// it in between.
bool PhoneControls::answerPrompt(AuthorizationStatus answer)
{
    auto store = m_phone.privacyStore();
    auto open = store->pendingPrompts();
    if (open.empty()) {
        Console::print("PhoneControls: no permission prompt is open");
        return false;
    }
    return store->answerPrompt(open.front(), answer);
}

bool PhoneControls::answerPrompt(PrivacyService service, AuthorizationStatus answer)
{
    return m_phone.privacyStore()->answerPrompt(service, answer);
}

bool PhoneControls::setPermission(PrivacyService service, AuthorizationStatus status)
{
    return m_phone.privacyStore()->setAuthorizationStatus(service, status);
}

void PhoneControls::rotate(DeviceOrientation orientation)
{
    std::lock_guard serial(m_serial);
    {
        std::lock_guard lock(m_phone.m_mutex);
        // An unchanged orientation sends no event.
        if (m_phone.m_state.orientation == orientation)
            return;
        m_phone.m_state.orientation = orientation;
    }
    m_phone.m_events.orientationChanged.notify(orientation);
}

bool PhoneControls::enterBackground()
{
    std::lock_guard serial(m_serial);
    auto state = m_phone.applicationState();
    if (state == ApplicationState::background) {
        Console::print("PhoneControls: the application is in the background already");
        return false;
    }
    // From active, observers see willResignActive and then didEnterBackground; from inactive, the
    // first step is skipped. The session is interrupted last.
    if (state == ApplicationState::active)
        step(ApplicationState::inactive, ApplicationTransition::willResignActive);
    step(ApplicationState::background, ApplicationTransition::didEnterBackground);
    // With report off, an interruption for another reason already in place is left as it is, and
    // nothing is printed.
    interrupt(InterruptionReason::videoDeviceNotAvailableInBackground, false);
    return true;
}

bool PhoneControls::enterForeground()
{
    std::lock_guard serial(m_serial);
    if (m_phone.applicationState() != ApplicationState::background) {
        Console::print("PhoneControls: the application is not in the background");
        return false;
    }
    step(ApplicationState::inactive, ApplicationTransition::willEnterForeground);
    // Only the background interruption ends, between willEnterForeground and didBecomeActive; an
    // interruption for another reason stays.
    endInterruption(InterruptionReason::videoDeviceNotAvailableInBackground, false);
    step(ApplicationState::active, ApplicationTransition::didBecomeActive);
    return true;
}

void PhoneControls::step(ApplicationState next, ApplicationTransition transition)
{
    {
        std::lock_guard lock(m_phone.m_mutex);
        m_phone.m_state.applicationState = next;
    }
    m_phone.m_events.applicationTransitions.notify(transition);
}

bool PhoneControls::interruptSession(InterruptionReason reason)
{
    std::lock_guard serial(m_serial);
    return interrupt(reason, true);
}

bool PhoneControls::endInterruption()
{
    std::lock_guard serial(m_serial);
    return endInterruption(std::nullopt, true);
}

bool PhoneControls::interrupt(InterruptionReason reason, bool report)
{
    {
        std::lock_guard lock(m_phone.m_mutex);
        auto& current = m_phone.m_state.interruption;
        // Repeating the current reason succeeds without a second event. Only one interruption is
        // held at a time, so a different reason is refused.
        if (current == reason)
            return true;
        if (current) {
            if (report)
                Console::print("PhoneControls: the session is interrupted already (reason " + std::to_string(int(*current)) + ")");
            return false;
        }
        current = reason;
    }
    m_phone.m_events.sessionWasInterrupted.notify(reason);
    return true;
}

bool PhoneControls::endInterruption(std::optional<InterruptionReason> onlyReason, bool report)
{
    InterruptionReason ended;
    {
        std::lock_guard lock(m_phone.m_mutex);
        auto& current = m_phone.m_state.interruption;
        // With onlyReason set, only that reason ends; the public endInterruption passes none and
        // ends whatever is current.
        if (!current || (onlyReason && current != onlyReason)) {
            if (report)
                Console::print("PhoneControls: no interruption to end");
            return false;
        }
        // Copied before the reset so that the event can name the reason after the lock is
        // released.
        ended = *current;
        current.reset();
    }
    m_phone.m_events.sessionInterruptionEnded.notify(ended);
    return true;
}

void PhoneControls::postRuntimeError(int32_t code)
{
    std::lock_guard serial(m_serial);
    m_phone.m_events.runtimeErrors.notify(RuntimeError { code });
}

void PhoneControls::setSystemPressure(SystemPressureLevel level, uint32_t factors)
{
    std::lock_guard serial(m_serial);
    SystemPressureState state { level, factors };
    SystemPressureLevel previous;
    {
        std::lock_guard lock(m_phone.m_mutex);
        // Equality covers the factors as well, so a change of factors alone still notifies.
        if (m_phone.m_state.systemPressure == state)
            return;
        previous = m_phone.m_state.systemPressure.level;
        m_phone.m_state.systemPressure = state;
    }
    m_phone.m_events.systemPressureChanged.notify(state);
    constexpr auto reason = InterruptionReason::videoDeviceNotAvailableDueToSystemPressure;
    // Entering shutdown interrupts with the pressure reason, and leaving shutdown for any other
    // level ends only that reason. A change of factors that stays at shutdown calls interrupt
    // again, which finds the same reason and sends nothing.
    if (level == SystemPressureLevel::shutdown)
        interrupt(reason, false);
    else if (previous == SystemPressureLevel::shutdown)
        endInterruption(reason, false);
}

bool PhoneControls::takeCamera(CameraPosition position)
{
    return setCameraTaken(position, true);
}

bool PhoneControls::returnCamera(CameraPosition position)
{
    return setCameraTaken(position, false);
}

bool PhoneControls::setCameraTaken(CameraPosition position, bool taken)
{
    std::lock_guard serial(m_serial);
    {
        std::lock_guard lock(m_phone.m_mutex);
        if (!m_phone.m_profile->camera(position)) {
            Console::print("PhoneControls: the phone has no " + positionName(position) + " camera");
            return false;
        }
        auto& takenCameras = m_phone.m_state.takenCameras;
        // Taking a taken camera, or returning an available one, is refused with a console line and
        // no event.
        if (takenCameras.contains(position) == taken) {
            Console::print("PhoneControls: the " + positionName(position) + " camera is " + (taken ? "taken" : "available") + " already");
            return false;
        }
        if (taken)
            takenCameras.insert(position);
        else
            takenCameras.erase(position);
    }
    // The event's available flag is the opposite of taken.
    m_phone.m_events.cameraAvailabilityChanged.notify({ position, !taken });
    return true;
}

void PhoneControls::setAvailableDiskSpace(std::optional<uint64_t> bytes)
{
    std::lock_guard serial(m_serial);
    DiskSpace space { bytes };
    // The limit itself lives with the files: every writer of the application takes from it.
    if (Volume::simulatedLimit() == bytes)
        return;
    Volume::setSimulatedLimit(bytes);
    m_phone.m_events.diskSpaceChanged.notify(space);
}

}
