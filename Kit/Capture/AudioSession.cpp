/*
 * Maps the privacy store's microphone status onto the platform's three-valued record permission
 * and forwards permission requests to the same store.
 */
#include "Kit/Capture/AudioSession.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"

namespace kit {

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

AudioSession::RecordPermission AudioSession::recordPermission() const
{
    switch (Phone::shared().privacyStore()->authorizationStatus(PrivacyService::microphone)) {
    case AuthorizationStatus::notDetermined:
        return RecordPermission::undetermined;
    case AuthorizationStatus::authorized:
        return RecordPermission::granted;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
    case AuthorizationStatus::limited: // never stored for the microphone; no access either way
        break;
    }
    // Reached for restricted, denied and limited, and for any value outside the listed cases, so
    // everything other than undetermined or granted reads as denied.
    return RecordPermission::denied;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response)
{
    Phone::shared().privacyStore()->requestAccess(PrivacyService::microphone, std::move(response));
}

}
