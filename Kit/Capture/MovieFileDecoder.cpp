#include "Kit/Capture/MovieFileDecoder.hpp"

#include "Kit/Writer/FFmpegLog.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}


namespace kit {

namespace {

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
    if (!decoder->receive(*decoder->m_first)) {
        auto logged = FFmpegLog::takeLastError();
        error = "no picture could be decoded" + (logged.empty() ? std::string() : ": " + logged);
        return nullptr;
    }
    return decoder;
}

MovieFileDecoder::~MovieFileDecoder()
{
    av_frame_free(&m_first);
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
    m_first = av_frame_alloc();
    if (!m_codec || !m_packet || !m_first) {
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

std::optional<double> MovieFileDecoder::decodeNext(AVFrame& picture)
{
    av_frame_unref(&picture);
    if (m_first->buf[0]) {
        av_frame_move_ref(&picture, m_first);
    } else if (!receive(picture)) {
        learnDuration();
        return std::nullopt;
    }
    double seconds = frameSeconds(picture);
    m_lastSeconds = seconds;
    return seconds;
}

// The next picture in decoding order; false at the end of the track or when the decoder fails.
bool MovieFileDecoder::receive(AVFrame& picture)
{
    for (;;) {
        int received = avcodec_receive_frame(m_codec, &picture);
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN) || m_drained)
            return false;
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

double MovieFileDecoder::frameSeconds(const AVFrame& frame) const
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return m_lastSeconds ? *m_lastSeconds + m_frameInterval : 0;
    return double(frame.best_effort_timestamp - m_startTimestamp) * m_timeBase;
}

// A file whose header gave no length ends after its last frame.
void MovieFileDecoder::learnDuration()
{
    if (!m_duration && m_lastSeconds)
        m_duration = *m_lastSeconds + m_frameInterval;
}

void MovieFileDecoder::seek(double seconds)
{
    auto target = m_startTimestamp + int64_t(seconds / m_timeBase);
    if (av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_format, m_stream, m_startTimestamp, AVSEEK_FLAG_BACKWARD);
    restart();
}

bool MovieFileDecoder::skipTo(double seconds)
{
    auto target = m_startTimestamp + int64_t(seconds / m_timeBase);
    // Without the backward flag the demuxer takes the key frame at or after the time.
    if (av_seek_frame(m_format, m_stream, target, 0) < 0)
        return false;
    restart();
    return true;
}

// After the demuxer moved: the decoder forgets what it held.
void MovieFileDecoder::restart()
{
    av_frame_unref(m_first);
    avcodec_flush_buffers(m_codec);
    m_lastSeconds.reset();
    m_drained = false;
}

}
