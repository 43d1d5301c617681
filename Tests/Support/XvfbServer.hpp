#pragma once

#include "Tests/Support/ChildProcess.hpp"

#include <memory>
#include <string>

namespace kit::testing {

// An X server of a test's own: Xvfb on a display number no other server uses (it picks one and
// says which through -displayfd, once it accepts connections), with one screen, no TCP, and no
// reset when its last client leaves (a client connecting during a reset is refused). Ended on
// destruction, by SIGTERM, so that it removes its socket and lock file.
//
// Thread contract: thread-bound to the test.
class XvfbServer {
public:
    XvfbServer(int width = 1920, int height = 1080, int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !m_displayName.empty(); }
    // Why it is not running.
    const std::string& failure() const { return m_failure; }
    // ":N", for DISPLAY or a display name.
    const std::string& displayName() const { return m_displayName; }

    // Ends the server now, as a display that goes away.
    void stop();
    // The server's process, for a test that freezes it (SIGSTOP) as a hung display.
    pid_t pid() const;

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_displayName;
    std::string m_failure;
};

}
