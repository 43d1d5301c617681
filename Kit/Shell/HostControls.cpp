/*
 * Turns the host's words into the phone's values, and starts or ends an interruption of the camera
 * session on the shared phone. Each lookup matches the whole name exactly, case included, and
 * gives nothing for any other word.
 */
#include "Kit/Shell/HostControls.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"

#include <map>

namespace kit {

std::optional<DeviceOrientation> HostControls::orientationNamed(const std::string& name)
{
    static const std::map<std::string, DeviceOrientation> names {
        { "portrait", DeviceOrientation::portrait },
        { "upsidedown", DeviceOrientation::portraitUpsideDown },
        { "left", DeviceOrientation::landscapeLeft },
        { "right", DeviceOrientation::landscapeRight },
        { "faceup", DeviceOrientation::faceUp },
        { "facedown", DeviceOrientation::faceDown },
    };
    auto found = names.find(name);
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

std::optional<PrivacyService> HostControls::serviceNamed(const std::string& name)
{
    static const std::map<std::string, PrivacyService> names {
        { "camera", PrivacyService::camera },
        { "microphone", PrivacyService::microphone },
        { "photos", PrivacyService::photoLibrary },
        { "notifications", PrivacyService::notifications },
    };
    auto found = names.find(name);
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

std::optional<AuthorizationStatus> HostControls::answerNamed(const std::string& name)
{
    if (name == "allow")
        return AuthorizationStatus::authorized;
    if (name == "deny")
        return AuthorizationStatus::denied;
    if (name == "limited")
        return AuthorizationStatus::limited;
    return std::nullopt;
}

bool HostControls::interrupt()
{
    // False, changing nothing, when an interruption is already in place; toggleInterruption relies
    // on this to choose resume.
    if (Phone::shared().interruption())
        return false;
    // A phone call takes the microphone and, with it, the session.
    return Phone::shared().controls().interruptSession(InterruptionReason::audioDeviceInUseByAnotherClient);
}

bool HostControls::resume()
{
    // With no interruption, this returns false without calling endInterruption.
    return Phone::shared().interruption() && Phone::shared().controls().endInterruption();
}

void HostControls::toggleInterruption()
{
    // With no interruption, interrupt starts one; with one in place, interrupt returns false and
    // resume ends it.
    if (!interrupt())
        resume();
}

}
