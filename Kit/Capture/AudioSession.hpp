#pragma once

#include "Kit/Capture/AudioSessionRecordPermission.hpp"

#include <functional>

namespace kit {

// The platform's shared audio session, for now only its record permission. The permission lives
// in the phone's privacy store (the microphone service), read afresh on every call so that a reset
// phone is seen at once; the session itself keeps nothing.
// Thread-safe. The request's completion runs on the privacy store's background queue, never on the
// caller's thread, as on the platform.
class AudioSession {
public:
    using RecordPermission = AudioSessionRecordPermission;

    static AudioSession& sharedInstance();

    // Restricted reads as denied: the platform's record permission has no restricted value.
    RecordPermission recordPermission() const;
    // Shows the system prompt the first time; afterwards answers with the stored decision.
    void requestRecordPermission(std::function<void(bool granted)> response);

private:
    AudioSession() = default;
};

}
