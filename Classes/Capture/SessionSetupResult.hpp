#pragma once

// Whether the capture session's configuration worked. Only configurationFailed is ever set: a
// missing permission and a phone without two cameras are explained by alerts instead.
enum class SessionSetupResult {
    success,
    notAuthorized,
    configurationFailed,
    multiCamNotSupported,
};
