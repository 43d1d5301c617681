#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class ClickTrack;

// Plays a ClickTrack into a sound server's sink through a libpulse playback stream (48 kHz mono,
// 16-bit), so that each click leaves the speaker at its flash's instant. Before each write it asks
// the stream how long the sample written next takes to be heard (pa_stream_get_latency: the
// samples queued ahead of it plus the sink's own latency, interpolated to the moment of asking)
// and hands that hearing time to the track, which lays the click where it belongs. A line is
// printed for each click as it is written (its instant, and when the stream's estimate says it is
// heard), and for each time the server ran short of sound, which a busy machine may cause.
//
// Thread contract: create, play and the destructor on the owner's thread; the stream's callbacks
// run on libpulse's mainloop thread, under its lock, which also guards the track.
class ClickPlayer {
public:
    // How far apart the server's estimate and the track's timing may drift before the track
    // follows the estimate (see ClickTrack).
    static constexpr std::chrono::microseconds tolerance { 2000 };
    // The queue the stream keeps in the server ahead of the sink. The clicks are placed by sample
    // whatever its length, so it is long enough that a busy machine keeps it filled, refilled in
    // small requests so that it stays nearly full.
    static constexpr std::chrono::milliseconds targetLatency { 250 };
    static constexpr std::chrono::milliseconds requestSize { 10 };
    // How long an idle sink may take to start playing the stream.
    static constexpr std::chrono::seconds startDeadline { 5 };

    // Connects to the server (PULSE_SERVER, else the user's) and starts a stream on `sinkName`
    // (empty: the server's default sink) that plays silence until play(); returns once the sink
    // plays it. Nothing, with the reason in `error`, when the server or the sink is not there or
    // the sink does not start.
    static std::unique_ptr<ClickPlayer> create(const std::string& sinkName, std::string& error);
    ~ClickPlayer();
    ClickPlayer(const ClickPlayer&) = delete;
    ClickPlayer& operator=(const ClickPlayer&) = delete;

    // The sink the stream plays into.
    std::string sinkName() const { return m_sinkName; }
    // From the next write on, the stream plays `track`.
    void play(std::unique_ptr<ClickTrack> track);
    // False once the server or the stream failed (one line says so).
    bool isPlaying() const { return !m_failed.load(); }

private:
    ClickPlayer();

    bool connect(const std::string& sinkName, std::string& error);
    bool waitForContext(std::string& error);
    bool waitForStream();
    bool waitForPlayback();
    void write(size_t bytes);
    void reportFailure(const std::string& what);

    static void onContextState(pa_context* context, void* player);
    static void onStreamState(pa_stream* stream, void* player);
    static void onWrite(pa_stream* stream, size_t bytes, void* player);
    static void onUnderflow(pa_stream* stream, void* player);

    pa_threaded_mainloop* m_mainloop { nullptr };
    pa_context* m_context { nullptr };
    pa_stream* m_stream { nullptr };
    std::string m_sinkName;
    // Guarded by the mainloop's lock: set by play() on the owner's thread, used by the write
    // callback on the mainloop's thread.
    std::unique_ptr<ClickTrack> m_track;
    // Guarded by the mainloop's lock: counted by the callbacks, read while connecting.
    int m_writes { 0 };
    int m_underflows { 0 };
    // Guarded by the mainloop's lock: set once create() has the stream playing.
    bool m_connected { false };
    // Set on the mainloop's thread when the server or the stream fails, read by the owner.
    std::atomic<bool> m_failed { false };
};
