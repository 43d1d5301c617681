/*
 * Builds an AAC encoder and feeds it planar float frames cut from runs of interleaved 16-bit
 * samples. encode hands each run to place, which appends it to per-channel pending buffers at its
 * timeline position, padding gaps with zeros and dropping overlaps. encodePending then takes whole
 * encoder frames off the front, stamps each with m_pendingPosition and advances that position. A
 * gap longer than maximumSilenceSeconds instead closes the pending samples into one padded frame
 * and restarts at the new position; flush encodes the remainder and drains the encoder.
 */
#include "Kit/Writer/AudioEncoder.hpp"

#include <algorithm>

namespace kit {

std::unique_ptr<AudioEncoder> AudioEncoder::create(const AudioEncoderSettings& settings, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "no AAC encoder in this FFmpeg";
        return nullptr;
    }
    CodecContextPointer context(avcodec_alloc_context3(codec));
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    // One tick per sample, so pts count samples: at 48000 Hz, pts 48000 is one second in.
    context->time_base = { 1, settings.sampleRate };
    context->bit_rate = settings.bitRate;
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The layout's nb_channels later sizes m_pending, one plane per channel.
    av_channel_layout_default(&context->ch_layout, settings.channelCount);
    if (int result = avcodec_open2(context.get(), codec, nullptr); result < 0) {
        error = ffmpegErrorText("opening the AAC encoder", result);
        return nullptr;
    }
    return std::unique_ptr<AudioEncoder>(new AudioEncoder(std::move(context)));
}

AudioEncoder::AudioEncoder(CodecContextPointer context)
    : m_context(std::move(context))
    , m_pending(size_t(m_context->ch_layout.nb_channels))
{
}

void AudioEncoder::place(const int16_t* interleaved, int64_t frameCount, int64_t position)
{
    size_t channels = m_pending.size();
    // The next free slot: the end of what is pending, or the run's own position (never below 0)
    // when nothing was placed yet; with 200 samples pending from 1000, next is 1200.
    int64_t next = m_pendingPosition ? *m_pendingPosition + int64_t(m_pending[0].size()) : std::max<int64_t>(position, 0);
    if (!m_pendingPosition)
        m_pendingPosition = next;
    // Samples before `next` are either before the timeline or already placed.
    int64_t skip = std::clamp<int64_t>(next - position, 0, frameCount);
    int64_t silence = std::max<int64_t>(position - next, 0);
    for (size_t channel = 0; channel < channels; ++channel) {
        auto& plane = m_pending[channel];
        plane.insert(plane.end(), size_t(silence), 0.0f);
        // Sample `frame` of `channel` sits at frame * channels + channel; dividing by 32768 maps
        // -32768..32767 onto -1..just under 1.
        for (int64_t frame = skip; frame < frameCount; ++frame)
            plane.push_back(float(interleaved[size_t(frame) * channels + channel]) / 32768.0f);
    }
}

// Needs m_pendingPosition set and at least frameSize samples in every plane.
bool AudioEncoder::encodePending(int frameSize, PacketList& packets, std::string& error)
{
    FramePointer frame(av_frame_alloc());
    if (!frame) {
        error = "out of memory";
        return false;
    }
    frame->format = m_context->sample_fmt;
    frame->nb_samples = frameSize;
    frame->sample_rate = m_context->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &m_context->ch_layout);
    if (int result = av_frame_get_buffer(frame.get(), 0); result < 0) {
        error = ffmpegErrorText("allocating an audio frame", result);
        return false;
    }
    for (size_t channel = 0; channel < m_pending.size(); ++channel) {
        auto& plane = m_pending[channel];
        std::copy_n(plane.begin(), frameSize, reinterpret_cast<float*>(frame->extended_data[channel]));
        // Erasing the copied samples keeps each plane's first sample at m_pendingPosition once it
        // advances below.
        plane.erase(plane.begin(), plane.begin() + frameSize);
    }
    frame->pts = *m_pendingPosition;
    *m_pendingPosition += frameSize;
    return encodeFrame(*m_context, frame.get(), packets, error);
}

bool AudioEncoder::encode(const int16_t* interleaved, int64_t frameCount, int64_t position, PacketList& packets, std::string& error)
{
    // The encoder's fixed frame length; only whole frames of it leave encode.
    int frameSize = m_context->frame_size;
    // A long gap (an interrupted microphone) is not filled with silence: what is pending is
    // padded to a whole frame and the track goes on at the new position.
    if (m_pendingPosition && position - (*m_pendingPosition + int64_t(m_pending[0].size())) > maximumSilenceSeconds * m_context->sample_rate) {
        for (auto& plane : m_pending)
            plane.resize(plane.empty() ? 0 : size_t(frameSize), 0.0f);
        if (!m_pending[0].empty() && !encodePending(frameSize, packets, error))
            return false;
        m_pendingPosition = position;
    }
    place(interleaved, frameCount, position);
    // Leaves fewer than frameSize samples pending for the next run or for flush.
    while (int64_t(m_pending[0].size()) >= frameSize) {
        if (!encodePending(frameSize, packets, error))
            return false;
    }
    return true;
}

bool AudioEncoder::flush(PacketList& packets, std::string& error)
{
    // The remainder goes as one shorter frame; the null frame that follows makes encodeFrame drain
    // the encoder.
    if (!m_pending[0].empty() && !encodePending(int(m_pending[0].size()), packets, error))
        return false;
    return encodeFrame(*m_context, nullptr, packets, error);
}

}
