#pragma once

#include "Tests/Support/PulseAudioServer.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <cstdlib>

namespace kit::testing {

// Points the programs a test starts at its own X server and sound server, through the
// environment they inherit, for as long as it lives.
//
// Thread contract: thread-bound to the test; nothing else may touch the environment meanwhile.
class ServerEnvironment {
public:
    ServerEnvironment(const XvfbServer& display, const PulseAudioServer& sound)
    {
        setenv("DISPLAY", display.displayName().c_str(), 1);
        setenv("PULSE_SERVER", sound.address().c_str(), 1);
    }
    ~ServerEnvironment()
    {
        unsetenv("DISPLAY");
        unsetenv("PULSE_SERVER");
    }
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;
};

}
