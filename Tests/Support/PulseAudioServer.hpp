#pragma once

#include "Tests/Support/ChildProcess.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// A sound server of a test's own: a private PulseAudio daemon in a fresh temporary folder (its
// HOME, runtime and state folders, its log), listening on a socket there and nowhere else, loading
// no configuration but the modules it is given (by default one null sink, "duviktest", whose
// monitor records what is played into it, and is the default source). Ready once the daemon has told so through
// NOTIFY_SOCKET (as under systemd); ended on destruction, its folder removed.
//
// As root it runs in per-user mode with --system=no (it warns and carries on); --disallow-exit
// and --exit-idle-time=-1 keep it up between clients, --realtime=no and --high-priority=no keep
// it away from rtkit and D-Bus, -n skips default.pa, auth-anonymous=1 lets clients in without a
// cookie.
//
// Thread contract: thread-bound to the test.
class PulseAudioServer {
public:
    static constexpr const char* nullSinkName = "duviktest";
    // Its monitor is described "Monitor of DuvikTest".
    static constexpr const char* nullSinkDescription = "DuvikTest";

    // Each module line as `pactl load-module` takes it: "module-null-sink sink_name=x".
    explicit PulseAudioServer(std::vector<std::string> modules = { std::string("module-null-sink sink_name=") + nullSinkName
                                  + " sink_properties=device.description=" + nullSinkDescription });
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    bool isRunning() const { return !m_address.empty(); }
    // Why it is not running, with the end of its log.
    const std::string& failure() const { return m_failure; }
    // What PULSE_SERVER takes: "unix:/tmp/duvik-pulse-XXXXXX/native".
    const std::string& address() const { return m_address; }

    // The server's temporary folder, removed with it; a test may keep files there.
    const std::filesystem::path& folder() const { return m_folder; }

    // Ends the server now, as a server that goes away.
    void stop();

private:
    bool waitUntilReady(int notifySocket);
    std::string logTail() const;

    std::filesystem::path m_folder;
    std::unique_ptr<ChildProcess> m_process;
    std::string m_address;
    std::string m_failure;
};

}
