#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct pa_stream;

namespace kit {

class PulseConnection;
class SampleChunker;

// One recording from a sound server's source as 16-bit mono samples at a given rate: the server
// resamples and downmixes whatever the source gives. The server is asked for fragments of about
// `fragmentSamples`, which also sets how far behind the source the stream runs. A named source
// stays that source: when it goes away the stream fails instead of moving to another one.
//
// Sample times come from the server's timing reports, taken as they are: the stream's position
// at the source when the report left the server, counted on from there by the samples
// themselves. Not libpulse's interpolated latency: its smoother never lets time step back, so
// after a change in latency (a stream joining a monitored sink) it glides to the new value over
// hundreds of milliseconds and misdates the samples in between.
//
// Thread contract: every call, the destructor's included, with the connection's lock held; the
// stream's callbacks signal the connection.
class PulseRecordStream {
public:
    // `sourceName` empty for the server's default source. Nothing, with the reason in `error`,
    // when the source is missing or the server does not start the stream within `timeout`.
    static std::unique_ptr<PulseRecordStream> open(PulseConnection& connection, const std::string& sourceName, int sampleRate,
        int fragmentSamples, std::chrono::milliseconds timeout, std::string& error);

    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // False once the stream failed (the server or the source went away).
    bool isRecording() const;
    // Moves every fragment the server has delivered into `chunker`; the server's holes become silence.
    void readInto(SampleChunker& chunker);
    // When the next sample to read reached the source, on the monotonic clock, from the server's
    // last timing report; nothing until the first.
    std::optional<std::chrono::steady_clock::time_point> timeOfNextSample() const;

private:
    PulseRecordStream(PulseConnection& connection, pa_stream* stream, int sampleRate);
    bool connect(const std::string& sourceName, int fragmentBytes, std::chrono::milliseconds timeout, std::string& error);
    static void noteTimingReport(pa_stream* stream, void* self);

    PulseConnection& m_connection;
    pa_stream* const m_stream;
    const int m_sampleRate;
    // When the newest timing report came, and the server's stamp on it (to tell a new report from
    // a repeated call). Written by the report's callback on the mainloop thread and read by the
    // reading thread, both with the connection's lock held.
    std::optional<std::chrono::steady_clock::time_point> m_reportArrival;
    int64_t m_reportStamp { -1 };
};

}
