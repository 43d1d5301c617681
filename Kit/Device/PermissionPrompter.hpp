#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/PrivacyService.hpp"

#include <functional>

namespace kit {

// Shows the system's permission prompt. The privacy store asks its prompter when a service that
// was never decided is requested; the host installs one: a GUI host shows a dialog (and hops to
// the main thread itself), tests and the headless host use ScriptedPermissionPrompter.
//
// present() is called on the thread that made the request, with no lock of the store held. The
// prompter calls `reply` once, on any thread, now or later, with authorized, denied or (photo
// library only) limited. A prompt can also be answered through the store or the phone's controls
// instead; a reply for a prompt that was answered already is ignored.
class PermissionPrompter {
public:
    using Reply = std::function<void(AuthorizationStatus answer)>;

    virtual ~PermissionPrompter() = default;
    virtual void present(PrivacyService service, Reply reply) = 0;
};

}
