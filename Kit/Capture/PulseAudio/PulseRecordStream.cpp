#include "Kit/Capture/PulseAudio/PulseRecordStream.hpp"

#include "Kit/Capture/PulseAudio/PulseConnection.hpp"
#include "Kit/Capture/PulseAudio/SampleChunker.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

namespace kit {

namespace {

void signalConnection(pa_stream*, void* connection)
{
    static_cast<PulseConnection*>(connection)->signal();
}

void signalConnectionOnRead(pa_stream*, size_t, void* connection)
{
    static_cast<PulseConnection*>(connection)->signal();
}

}

std::unique_ptr<PulseRecordStream> PulseRecordStream::open(PulseConnection& connection, const std::string& sourceName, int sampleRate,
    int fragmentSamples, std::chrono::milliseconds timeout, std::string& error)
{
    pa_sample_spec spec { PA_SAMPLE_S16LE, uint32_t(sampleRate), 1 };
    pa_stream* stream = pa_stream_new(connection.context(), "Duvik microphone", &spec, nullptr);
    if (!stream) {
        error = "cannot record from the sound server: " + connection.errorText();
        return nullptr;
    }
    std::unique_ptr<PulseRecordStream> recording(new PulseRecordStream(connection, stream, sampleRate));
    if (!recording->connect(sourceName, fragmentSamples * int(sizeof(int16_t)), timeout, error))
        return nullptr;
    return recording;
}

PulseRecordStream::PulseRecordStream(PulseConnection& connection, pa_stream* stream, int sampleRate)
    : m_connection(connection)
    , m_stream(stream)
    , m_sampleRate(sampleRate)
{
    pa_stream_set_state_callback(m_stream, signalConnection, &m_connection);
    pa_stream_set_read_callback(m_stream, signalConnectionOnRead, &m_connection);
    pa_stream_set_latency_update_callback(m_stream, noteTimingReport, this);
}

void PulseRecordStream::noteTimingReport(pa_stream* stream, void* self)
{
    auto& recording = *static_cast<PulseRecordStream*>(self);
    auto arrival = std::chrono::steady_clock::now();
    if (const pa_timing_info* info = pa_stream_get_timing_info(stream)) {
        int64_t stamp = int64_t(info->timestamp.tv_sec) * 1'000'000 + info->timestamp.tv_usec;
        if (stamp != recording.m_reportStamp) {
            recording.m_reportStamp = stamp;
            recording.m_reportArrival = arrival;
        }
    }
    recording.m_connection.signal();
}

PulseRecordStream::~PulseRecordStream()
{
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
}

// Timing reports come on their own (AUTO_TIMING_UPDATE, every 1.5 s once settled); ADJUST_LATENCY
// makes the source run only as far ahead as one fragment needs.
bool PulseRecordStream::connect(const std::string& sourceName, int fragmentBytes, std::chrono::milliseconds timeout, std::string& error)
{
    pa_buffer_attr attributes { uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(fragmentBytes) };
    auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY
        | (sourceName.empty() ? 0 : PA_STREAM_DONT_MOVE));
    if (pa_stream_connect_record(m_stream, sourceName.empty() ? nullptr : sourceName.c_str(), &attributes, flags) < 0) {
        error = "cannot record from the sound server: " + m_connection.errorText();
        return false;
    }
    auto settled = [this] { return pa_stream_get_state(m_stream) != PA_STREAM_CREATING; };
    if (m_connection.waitUntil(settled, timeout) && pa_stream_get_state(m_stream) == PA_STREAM_READY)
        return true;
    if (!settled())
        error = "the sound server started no recording within " + std::to_string(timeout.count()) + " ms";
    else if (pa_context_errno(m_connection.context()) == PA_ERR_NOENTITY)
        error = "the sound server has no source named \"" + sourceName + "\"";
    else
        error = "cannot record from the sound server: " + m_connection.errorText();
    return false;
}

bool PulseRecordStream::isRecording() const
{
    return pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseRecordStream::readInto(SampleChunker& chunker)
{
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(m_stream) > 0 && pa_stream_peek(m_stream, &data, &bytes) == 0 && bytes > 0) {
        if (data)
            chunker.append(static_cast<const int16_t*>(data), bytes / sizeof(int16_t));
        else
            chunker.appendSilence(bytes / sizeof(int16_t));
        pa_stream_drop(m_stream);
    }
}

// The report says where the stream stood when it left the server: `write_index` bytes written,
// the source holding `source_usec` more, and the reply `transport_usec` on its way. A monitor's
// sink plays what it mixes `sink_usec` later, and that is when its samples count as heard (for a
// microphone it is 0). Samples are counted from there: the next one to read lies
// (write_index - read_index) bytes before the end. libpulse computes the same but holds the
// result at 0 when the sink is further ahead than the stream has written, as a monitor's sink is
// when recording starts; here it stays signed.
std::optional<std::chrono::steady_clock::time_point> PulseRecordStream::timeOfNextSample() const
{
    const pa_timing_info* info = pa_stream_get_timing_info(m_stream);
    if (!info || !m_reportArrival || info->read_index_corrupt || info->write_index_corrupt)
        return std::nullopt;
    int64_t unreadBytes = info->write_index - info->read_index;
    auto unread = std::chrono::nanoseconds(unreadBytes * 1'000'000'000 / (int64_t(sizeof(int16_t)) * m_sampleRate));
    auto behind = std::chrono::microseconds(int64_t(info->source_usec) + int64_t(info->transport_usec) - int64_t(info->sink_usec));
    return *m_reportArrival - behind - std::chrono::duration_cast<std::chrono::steady_clock::duration>(unread);
}

}
