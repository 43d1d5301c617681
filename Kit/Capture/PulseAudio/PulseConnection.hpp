#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct pa_context;
struct pa_threaded_mainloop;

namespace kit {

// A connection to the sound server (PulseAudio, or PipeWire serving its protocol) on libpulse's
// threaded mainloop, a thread of its own ("pulse mainloop") that runs libpulse's callbacks. Every
// wait has a deadline, so a server that is missing fails at once and one that hangs fails after
// the timeout, never blocking its caller for good. The server is the one libpulse finds
// (PULSE_SERVER, its client.conf, the user's runtime folder); none is ever started for us.
//
// Thread contract: lock() and unlock() are the mainloop's lock (so the connection works with
// std::unique_lock); every libpulse call on the context, and wait() and waitUntil(), need it held.
// Callbacks run on the mainloop thread with it held; they only signal().
class PulseConnection {
public:
    // Nothing, with "no sound server: <reason>" in `error`, when no server answers within `timeout`.
    static std::unique_ptr<PulseConnection> open(std::chrono::milliseconds timeout, std::string& error);

    // Disconnects and ends the mainloop thread; call it unlocked.
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* context() const { return m_context; }

    void lock();
    void unlock();
    // Wakes whoever waits; for callbacks.
    void signal();
    // Releases the lock until signal() is called (or spuriously), then takes it again.
    void wait();
    // Waits until `done` holds or `timeout` has passed; `done`'s answer at the end.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // The context's last error, as libpulse words it.
    std::string errorText() const;

private:
    PulseConnection();
    bool connect(std::chrono::milliseconds timeout, std::string& error);

    pa_threaded_mainloop* m_mainloop { nullptr };
    pa_context* m_context { nullptr };
};

}
