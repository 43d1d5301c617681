#include "Tools/ScreenFlashClick/ClickPlayer.hpp"

#include "Tools/ScreenFlashClick/ClickTrack.hpp"

#include <pulse/pulseaudio.h>

#include <cstdio>
#include <optional>
#include <thread>

namespace {

constexpr pa_sample_spec sampleSpec { PA_SAMPLE_S16LE, 48000, 1 };

double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double secondsOnClock(std::chrono::steady_clock::time_point instant)
{
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

// Holds the mainloop's lock for a scope.
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop)
        : m_mainloop(mainloop)
    {
        pa_threaded_mainloop_lock(m_mainloop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_mainloop); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* m_mainloop;
};

}

std::unique_ptr<ClickPlayer> ClickPlayer::create(const std::string& sinkName, std::string& error)
{
    std::unique_ptr<ClickPlayer> player(new ClickPlayer);
    if (!player->m_mainloop) {
        error = "cannot make libpulse's mainloop";
        return nullptr;
    }
    if (!player->connect(sinkName, error))
        return nullptr;
    return player;
}

ClickPlayer::ClickPlayer()
    : m_mainloop(pa_threaded_mainloop_new())
{
}

ClickPlayer::~ClickPlayer()
{
    if (!m_mainloop)
        return;
    {
        MainloopLock lock(m_mainloop);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
    }
    // Stopped before anything is freed, so no callback is running or will run.
    pa_threaded_mainloop_stop(m_mainloop);
    if (m_stream)
        pa_stream_unref(m_stream);
    if (m_context)
        pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_mainloop);
}

bool ClickPlayer::connect(const std::string& sinkName, std::string& error)
{
    pa_threaded_mainloop_set_name(m_mainloop, "click playback");
    MainloopLock lock(m_mainloop);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "duvik-flash-click");
    if (!m_context) {
        error = "cannot make a libpulse context";
        return false;
    }
    pa_context_set_state_callback(m_context, &ClickPlayer::onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || pa_threaded_mainloop_start(m_mainloop) < 0) {
        error = std::string("cannot reach the sound server: ") + pa_strerror(pa_context_errno(m_context));
        return false;
    }
    if (!waitForContext(error))
        return false;

    m_stream = pa_stream_new(m_context, "flash clicks", &sampleSpec, nullptr);
    if (!m_stream) {
        error = std::string("cannot make a playback stream: ") + pa_strerror(pa_context_errno(m_context));
        return false;
    }
    pa_stream_set_state_callback(m_stream, &ClickPlayer::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &ClickPlayer::onWrite, this);
    pa_stream_set_underflow_callback(m_stream, &ClickPlayer::onUnderflow, this);
    pa_buffer_attr buffer {};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(std::chrono::microseconds(targetLatency).count()), &sampleSpec));
    // No prebuffering: the stream never stops to wait for sound. The server drops what a late
    // write holds for moments already played, and every sample after it is still played at the
    // time its place in the stream says, so the track need not move.
    buffer.prebuf = 0;
    buffer.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(std::chrono::microseconds(requestSize).count()), &sampleSpec));
    buffer.fragsize = uint32_t(-1);
    // Timing updates come by themselves and are interpolated between, so every write knows how
    // far behind the speaker it is without a round trip of its own. The queue is the stream's own
    // (no ADJUST_LATENCY): the sink keeps the latency its other clients ask for.
    auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    std::string sink = sinkName.empty() ? "the default sink" : sinkName;
    if (pa_stream_connect_playback(m_stream, sinkName.empty() ? nullptr : sinkName.c_str(), &buffer, flags, nullptr, nullptr) < 0 || !waitForStream()) {
        error = "cannot play into " + sink + ": " + pa_strerror(pa_context_errno(m_context));
        return false;
    }
    if (!waitForPlayback()) {
        error = "the sink " + sink + " did not start playing";
        return false;
    }
    const char* device = pa_stream_get_device_name(m_stream);
    m_sinkName = device ? device : sinkName;
    // From here on a failure is the running player's, which says so itself.
    m_connected = true;
    return true;
}

bool ClickPlayer::waitForContext(std::string& error)
{
    while (true) {
        auto state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            error = std::string("cannot reach the sound server: ") + pa_strerror(pa_context_errno(m_context));
            return false;
        }
        pa_threaded_mainloop_wait(m_mainloop);
    }
}

bool ClickPlayer::waitForStream()
{
    while (true) {
        auto state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(m_mainloop);
    }
}

bool ClickPlayer::waitForPlayback()
{
    // An idle sink finishes the long sleep it was in before it takes the stream's first samples,
    // and until then the stream's latency is a guess: the timeline starts once the sink asks for
    // more than the first fill.
    auto deadline = std::chrono::steady_clock::now() + startDeadline;
    while (m_writes < 2 && std::chrono::steady_clock::now() < deadline) {
        pa_threaded_mainloop_unlock(m_mainloop);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pa_threaded_mainloop_lock(m_mainloop);
    }
    return m_writes >= 2;
}

void ClickPlayer::play(std::unique_ptr<ClickTrack> track)
{
    MainloopLock lock(m_mainloop);
    m_track = std::move(track);
}

void ClickPlayer::onContextState(pa_context* context, void* player)
{
    auto& self = *static_cast<ClickPlayer*>(player);
    auto state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        self.reportFailure(std::string("the sound server went away: ") + pa_strerror(pa_context_errno(context)));
    pa_threaded_mainloop_signal(self.m_mainloop, 0);
}

void ClickPlayer::onStreamState(pa_stream* stream, void* player)
{
    auto& self = *static_cast<ClickPlayer*>(player);
    auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self.reportFailure(std::string("the playback stream ended: ") + pa_strerror(pa_context_errno(self.m_context)));
    pa_threaded_mainloop_signal(self.m_mainloop, 0);
}

void ClickPlayer::onUnderflow(pa_stream*, void* player)
{
    auto& self = *static_cast<ClickPlayer*>(player);
    std::printf("the sound server ran short of sound (%d times so far); the clicks after it keep their times\n", ++self.m_underflows);
}

void ClickPlayer::reportFailure(const std::string& what)
{
    // Once: a failing context also ends its stream. While connecting, create() names the failure.
    if (!m_failed.exchange(true) && m_connected)
        std::printf("duvik-flash-click: %s\n", what.c_str());
}

void ClickPlayer::onWrite(pa_stream*, size_t bytes, void* player)
{
    static_cast<ClickPlayer*>(player)->write(bytes);
}

void ClickPlayer::write(size_t bytes)
{
    int count = int(bytes / pa_frame_size(&sampleSpec));
    if (count <= 0)
        return;
    ++m_writes;
    // The latency is the time until the sample written next is heard, interpolated to now.
    std::optional<std::chrono::steady_clock::time_point> heardAt;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) == 0) {
        auto now = std::chrono::steady_clock::now();
        auto ahead = std::chrono::microseconds(latency);
        heardAt = negative ? now - ahead : now + ahead;
    }
    if (!m_track) {
        std::vector<int16_t> silence(size_t(count), 0);
        pa_stream_write(m_stream, silence.data(), silence.size() * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
        return;
    }
    auto chunk = m_track->next(count, heardAt);
    pa_stream_write(m_stream, chunk.samples.data(), chunk.samples.size() * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
    auto now = std::chrono::steady_clock::now();
    if (chunk.movedBySamples)
        std::printf("click timing moved by %+.2f ms to follow the server's latency\n", double(*chunk.movedBySamples) * 1000 / sampleSpec.rate);
    for (auto& click : chunk.clicks) {
        std::printf("click %lld: %.6f s, heard %+.2f ms from its instant by the stream's latency, written %.1f ms ahead\n", (long long)(click.event + 1),
            secondsOnClock(click.instant), milliseconds(click.heardAt - click.instant), milliseconds(click.heardAt - now));
    }
}
