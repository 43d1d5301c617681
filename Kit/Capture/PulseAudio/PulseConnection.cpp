/*
 * Opens a connection to the sound server on libpulse's threaded mainloop and gives the capture
 * code a lock, a wake-up and a bounded wait over it. open builds the mainloop and the context,
 * then connect starts the mainloop thread and waits, with a deadline, for the context to become
 * ready or to fail. waitUntil arms a time event whose callback, like the context's state callback,
 * only signals, so a waiter wakes on progress or on the deadline. The destructor disconnects under
 * the lock, stops the thread unlocked, then frees the context before the mainloop it was made on.
 */
#include "Kit/Capture/PulseAudio/PulseConnection.hpp"

#include <mutex>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

namespace kit {

namespace {

// The context's state callback: it wakes any thread in wait() so that thread reads the state
// again. The mainloop comes as the user data given when the callback was set.
void signalMainloop(pa_context*, void* mainloop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0);
}

// Settled means ready or failed or terminated. Any state still on the way to ready keeps the
// waiter waiting.
bool hasSettled(pa_context* context)
{
    auto state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

// A deadline on the mainloop: when it passes, the callback marks it and wakes the waiter.
struct Alarm {
    PulseConnection* connection;
    bool rang { false };

    // Runs on the mainloop thread with the lock held. The waiter reads `rang` only with the lock
    // held, so the flag and the signal reach it together.
    static void ring(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* alarm)
    {
        static_cast<Alarm*>(alarm)->rang = true;
        static_cast<Alarm*>(alarm)->connection->signal();
    }
};

}

std::unique_ptr<PulseConnection> PulseConnection::open(std::chrono::milliseconds timeout, std::string& error)
{
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    // Either allocation in the constructor can fail and leave a null pointer, and connect needs
    // both.
    if (!connection->m_mainloop || !connection->m_context) {
        error = "no sound server: libpulse could not set up a connection";
        return nullptr;
    }
    if (!connection->connect(timeout, error))
        return nullptr;
    return connection;
}

PulseConnection::PulseConnection()
    : m_mainloop(pa_threaded_mainloop_new())
{
    // With no mainloop, no context is made and m_context stays null, which open then reports.
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_set_name(m_mainloop, "pulse mainloop");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Duvik");
}

PulseConnection::~PulseConnection()
{
    if (m_context) {
        // Disconnecting is a context call, so it needs the lock while the thread still runs.
        // Stopping comes after, unlocked, because it ends that thread.
        lock();
        pa_context_disconnect(m_context);
        unlock();
    }
    if (m_mainloop)
        pa_threaded_mainloop_stop(m_mainloop);
    // The context is released before the mainloop whose API it was made with.
    if (m_context)
        pa_context_unref(m_context);
    if (m_mainloop)
        pa_threaded_mainloop_free(m_mainloop);
}

// No autospawn: a missing server is reported, never started behind the user's back.
bool PulseConnection::connect(std::chrono::milliseconds timeout, std::string& error)
{
    // Set before connecting, so that no state change goes unsignalled.
    pa_context_set_state_callback(m_context, signalMainloop, m_mainloop);
    // No lock is taken here because the mainloop thread has not started yet.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || pa_threaded_mainloop_start(m_mainloop) < 0) {
        error = "no sound server: " + errorText();
        return false;
    }
    std::unique_lock locked(*this);
    if (waitUntil([this] { return hasSettled(m_context); }, timeout) && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    // A settled context that is not ready carries a libpulse error code. Otherwise the deadline
    // passed, e.g. "none answered within 5000 ms".
    error = hasSettled(m_context) ? "no sound server: " + errorText()
                                  : "no sound server: none answered within " + std::to_string(timeout.count()) + " ms";
    return false;
}

void PulseConnection::lock()
{
    pa_threaded_mainloop_lock(m_mainloop);
}

void PulseConnection::unlock()
{
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

void PulseConnection::wait()
{
    pa_threaded_mainloop_wait(m_mainloop);
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    Alarm alarm { this };
    // For a timeout of 5000 ms, this adds 5,000,000 µs to the realtime clock's now.
    auto microseconds = pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    // `alarm` lives on this stack frame. The event is freed before the function returns, so the
    // callback never touches it afterwards.
    pa_time_event* event = pa_context_rttime_new(m_context, pa_rtclock_now() + microseconds, Alarm::ring, &alarm);
    if (!event)
        return done(); // without a deadline, waiting could last for ever
    // The condition is checked again after every wake, because wait() also returns on other
    // signals or spuriously.
    while (!done() && !alarm.rang)
        wait();
    pa_threaded_mainloop_get_api(m_mainloop)->time_free(event);
    // The condition is asked once more, so one that came true as the alarm rang still counts as
    // done.
    return done();
}

std::string PulseConnection::errorText() const
{
    return pa_strerror(pa_context_errno(m_context));
}

}
