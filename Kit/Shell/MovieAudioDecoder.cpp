/*
 * Decodes a movie file's sound track with FFmpeg into interleaved float samples from -1 to 1. open
 * builds a decoder, and openFile picks the best audio stream and opens its codec, setting the
 * sample rate and channel count. Each decodeMore call then appends one decoded frame, reading
 * packets as the codec asks and flushing it once the file ends. The decoder owns its format,
 * codec, packet and frame, which the destructor frees together.
 */
#include "Kit/Shell/MovieAudioDecoder.hpp"

#include "Kit/Writer/FFmpegLog.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>

namespace kit {

namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One sample of channel `channel` at `index`, as a float from -1 to 1, whatever the layout.
float sampleAt(const AVFrame& frame, int channel, int index, int channels)
{
    auto format = AVSampleFormat(frame.format);
    bool planar = av_sample_fmt_is_planar(format);
    // Planar audio keeps one plane for each channel; packed audio keeps all channels interleaved
    // in the first. So in packed stereo, sample 3 of channel 1 is at 3 × 2 + 1 = 7.
    const uint8_t* plane = frame.extended_data[planar ? channel : 0];
    int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_S16:
        // -32768 maps to exactly -1, and 32767 to just under 1.
        return float(reinterpret_cast<const int16_t*>(plane)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return float(double(reinterpret_cast<const int32_t*>(plane)[at]) / 2147483648.0);
    default:
        return 0;
    }
}

}

std::unique_ptr<MovieAudioDecoder> MovieAudioDecoder::open(const std::filesystem::path& path, std::string& error)
{
    FFmpegLog::install();
    std::unique_ptr<MovieAudioDecoder> decoder(new MovieAudioDecoder);
    // On failure the decoder is destroyed here, and the destructor frees whatever openFile had
    // allocated so far.
    if (!decoder->openFile(path, error))
        return nullptr;
    return decoder;
}

MovieAudioDecoder::~MovieAudioDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool MovieAudioDecoder::openFile(const std::filesystem::path& path, std::string& error)
{
    if (int result = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    if (int result = avformat_find_stream_info(m_format, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0 || !codec) {
        error = m_stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its sound track" : "no sound track";
        return false;
    }
    m_codec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_codec || !m_packet || !m_frame) {
        error = "out of memory";
        return false;
    }
    if (int result = avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar); result < 0) {
        error = errorText(result);
        return false;
    }
    if (int result = avcodec_open2(m_codec, codec, nullptr); result < 0) {
        error = errorText(result);
        return false;
    }
    m_sampleRate = m_codec->sample_rate;
    m_channels = m_codec->ch_layout.nb_channels;
    if (m_sampleRate <= 0 || m_channels <= 0 || m_channels > 8) {
        error = "a sound track of " + std::to_string(m_channels) + " channels at " + std::to_string(m_sampleRate) + " Hz";
        return false;
    }
    return true;
}

bool MovieAudioDecoder::append(const AVFrame& frame, std::vector<float>& samples) const
{
    auto packed = av_get_packed_sample_fmt(AVSampleFormat(frame.format));
    // A frame whose channel count differs from the one found at open is refused, so the
    // interleaving stays the same from frame to frame.
    if ((packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_S16 && packed != AV_SAMPLE_FMT_S32) || frame.ch_layout.nb_channels != m_channels)
        return false;
    samples.reserve(samples.size() + size_t(frame.nb_samples) * size_t(m_channels));
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int channel = 0; channel < m_channels; ++channel)
            samples.push_back(std::clamp(sampleAt(frame, channel, i, m_channels), -1.0f, 1.0f));
    }
    return true;
}

bool MovieAudioDecoder::decodeMore(std::vector<float>& samples)
{
    for (;;) {
        // Each call yields one frame. Zero means a frame is ready, and EAGAIN means the codec
        // needs another packet. Anything else, such as the end after draining, ends decoding with
        // false.
        int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            bool ok = append(*m_frame, samples);
            av_frame_unref(m_frame);
            return ok;
        }
        if (received != AVERROR(EAGAIN) || m_drained)
            return false;
        int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            // At the end of the file or on a read error, a null packet starts the codec draining.
            // The loop then collects the frames it still holds until it reports the end.
            m_drained = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Packets of other streams are dropped. Every packet is unreferenced so m_packet can be
        // read into again.
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
}

}
