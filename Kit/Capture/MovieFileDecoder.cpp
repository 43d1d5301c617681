#include "Kit/Capture/MovieFileDecoder.hpp"

#include "Kit/Writer/FFmpegLog.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <utility>

namespace kit {

namespace {

// Times computed from a frame index and a rate differ from the file's timestamps by rounding
// only; within this margin a frame counts as starting at the asked time.
constexpr double timeTolerance = 0.001;
// A jump forward longer than this seeks to the nearest key frame instead of decoding through.
constexpr double forwardSeekSeconds = 1.0;

std::string errorText(int errorNumber)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorNumber, text, sizeof text);
    auto logged = FFmpegLog::takeLastError();
    return logged.empty() ? std::string(text) : std::string(text) + ": " + logged;
}

// The container the file's bytes say it is, whatever its name. By name alone FFmpeg takes any
// ".txt" or ".bin" for text art, which any bytes decode into, so a file that is no movie would
// play as a screenful of characters.
const AVInputFormat* formatByContent(const std::filesystem::path& path, std::string& error)
{
    AVIOContext* io = nullptr;
    if (int result = avio_open(&io, path.c_str(), AVIO_FLAG_READ); result < 0) {
        error = errorText(result);
        return nullptr;
    }
    const AVInputFormat* format = nullptr;
    int score = av_probe_input_buffer2(io, &format, "", nullptr, 0, 0);
    avio_closep(&io);
    if (score < 0 || !format) {
        FFmpegLog::takeLastError();
        error = "FFmpeg recognises no format in its content";
        return nullptr;
    }
    return format;
}

}

std::unique_ptr<MovieFileDecoder> MovieFileDecoder::open(const std::filesystem::path& path, std::string& error)
{
    FFmpegLog::install();
    std::unique_ptr<MovieFileDecoder> decoder(new MovieFileDecoder);
    if (!decoder->openFile(path, error))
        return nullptr;
    if (!decoder->frameAt(0)) {
        auto logged = FFmpegLog::takeLastError();
        error = "no picture could be decoded" + (logged.empty() ? std::string() : ": " + logged);
        return nullptr;
    }
    return decoder;
}

MovieFileDecoder::~MovieFileDecoder()
{
    av_frame_free(&m_next);
    av_frame_free(&m_current);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool MovieFileDecoder::openFile(const std::filesystem::path& path, std::string& error)
{
    auto format = formatByContent(path, error);
    if (!format)
        return false;
    if (int result = avformat_open_input(&m_format, path.c_str(), format, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    if (int result = avformat_find_stream_info(m_format, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_stream < 0 || !codec) {
        error = m_stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video track" : "no video track";
        return false;
    }
    AVStream& stream = *m_format->streams[m_stream];
    m_codec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_current = av_frame_alloc();
    m_next = av_frame_alloc();
    if (!m_codec || !m_packet || !m_current || !m_next) {
        error = "out of memory";
        return false;
    }
    if (int result = avcodec_parameters_to_context(m_codec, stream.codecpar); result < 0) {
        error = errorText(result);
        return false;
    }
    if (int result = avcodec_open2(m_codec, codec, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    m_timeBase = av_q2d(stream.time_base);
    m_startTimestamp = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    if (stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0)
        m_frameInterval = 1 / av_q2d(stream.avg_frame_rate);
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        m_duration = double(stream.duration) * m_timeBase;
    else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_duration = double(m_format->duration) / AV_TIME_BASE;
    return true;
}

const AVFrame* MovieFileDecoder::frameAt(double seconds)
{
    if (m_hasCurrent && (seconds + timeTolerance < m_currentSeconds || seconds > m_currentSeconds + forwardSeekSeconds))
        seek(seconds);
    for (;;) {
        if (!m_hasNext && !(m_hasNext = decodeNext()))
            break;
        if (m_hasCurrent && m_nextSeconds > seconds + timeTolerance)
            break;
        std::swap(m_current, m_next);
        m_currentSeconds = m_nextSeconds;
        m_hasCurrent = true;
        m_hasNext = false;
    }
    return m_hasCurrent ? m_current : nullptr;
}

bool MovieFileDecoder::decodeNext()
{
    for (;;) {
        int received = avcodec_receive_frame(m_codec, m_next);
        if (received == 0) {
            m_nextSeconds = frameSeconds(*m_next);
            return true;
        }
        if (received != AVERROR(EAGAIN) || m_drained) {
            if (received == AVERROR_EOF)
                learnDuration();
            return false;
        }
        if (av_read_frame(m_format, m_packet) < 0) {
            // The end (or an unreadable rest): let the decoder give out what it still holds.
            avcodec_send_packet(m_codec, nullptr);
            m_drained = true;
            continue;
        }
        // A packet the decoder refuses is skipped, as a player skips a damaged frame.
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
}

double MovieFileDecoder::frameSeconds(const AVFrame& frame)
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return m_hasCurrent ? m_currentSeconds + m_frameInterval : 0;
    return double(frame.best_effort_timestamp - m_startTimestamp) * m_timeBase;
}

// A file whose header gave no length ends after its last frame.
void MovieFileDecoder::learnDuration()
{
    if (!m_duration && m_hasCurrent)
        m_duration = m_currentSeconds + m_frameInterval;
}

// To the key frame at or before `seconds`; frameAt then decodes forward from there. A file that
// cannot seek there is read again from its start.
void MovieFileDecoder::seek(double seconds)
{
    auto target = m_startTimestamp + int64_t(seconds / m_timeBase);
    if (av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_format, m_stream, m_startTimestamp, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_codec);
    m_hasCurrent = false;
    m_hasNext = false;
    m_drained = false;
}

}
