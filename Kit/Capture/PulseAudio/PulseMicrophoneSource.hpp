#pragma once

#include "Kit/Capture/LiveAudioSource.hpp"
#include "Kit/Capture/LiveDevice.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

class PulseConnection;
class PulseRecordStream;
class SampleChunker;

// A sound server's source as the phone's microphone: a thread of its own ("microphone") reads
// what the server records, as mono 16-bit samples at 48 kHz (the server resamples and downmixes),
// and hands it on in chunks of 1024 samples, each timed by the moment its first sample reached
// the source: the moment of the read, less the source's latency and the samples still queued as
// the server's timing reports give them, less the samples after it (see PulseRecordStream). A
// server or source that goes away ends delivery with one console line.
//
// Thread contract: start and stop on the owner's thread (the capture engine's); the handler runs
// on the "microphone" thread; list() on any thread.
class PulseMicrophoneSource final : public LiveAudioSource {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int chunkSamples = 1024;
    // What a source's device id starts with; the source's name follows.
    static constexpr const char* idPrefix = "pulse:";
    // How long the server may take to answer before it counts as missing.
    static constexpr std::chrono::milliseconds serverTimeout { 5000 };

    // `sourceName` as the server names it ("duviktest.monitor"); empty for the server's default.
    explicit PulseMicrophoneSource(std::string sourceName = {});
    ~PulseMicrophoneSource() override;
    PulseMicrophoneSource(const PulseMicrophoneSource&) = delete;
    PulseMicrophoneSource& operator=(const PulseMicrophoneSource&) = delete;

    // The server's sources, monitors of its sinks included ("pulse:<name>", named by their
    // description); empty, with the reason in `error`, when no server answers.
    static std::vector<LiveDevice> list(std::string& error);

    // "microphone duviktest.monitor", "microphone (default source)".
    std::string description() const override;
    // Fails when already running, or when the server or the source is missing.
    bool start(ChunkHandler handler, std::string& error) override;
    // A programming error from the handler (the reading thread cannot wait for itself).
    void stop() override;

private:
    void run(ChunkHandler handler);
    bool deliverWhatArrived(std::unique_lock<PulseConnection>& lock, SampleChunker& chunker, const ChunkHandler& handler);

    const std::string m_sourceName;
    // Made by start() before the thread, released by stop() after it has ended.
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<PulseRecordStream> m_stream;
    // Guarded by the connection's lock: stop() sets it, the reading thread reads it between waits.
    bool m_stopping { false };
    // Cleared by the reading thread as it returns (the server went away), read by start() on the
    // owner's thread to tell a thread that ended from one still running.
    std::atomic<bool> m_delivering { false };
    std::thread m_thread;
};

}
