#pragma once

#include "Kit/Writer/AudioEncoderSettings.hpp"
#include "Kit/Writer/FFmpegObjects.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Turns runs of interleaved 16-bit PCM into AAC packets with FFmpeg's own encoder. Each run is
// placed on the movie's timeline by its first sample's position: a gap before it is filled with
// silence and samples before the timeline's start or overlapping what came before are dropped,
// so the track stays in step with the video. Timestamps are counted in samples.
//
// Thread contract: made on any thread, then used on one thread at a time (the writer's
// "movie writer" thread).
class AudioEncoder {
public:
    // Nothing, with the reason in `error`, when the encoder refuses the settings.
    static std::unique_ptr<AudioEncoder> create(const AudioEncoderSettings& settings, std::string& error);

    const AVCodecContext& context() const { return *m_context; }
    AVRational timeBase() const { return m_context->time_base; }
    // Samples the encoder puts before the first real one; its first packet is stamped that far
    // before the first sample.
    int primingSamples() const { return m_context->initial_padding; }

    bool encode(const int16_t* interleaved, int64_t frameCount, int64_t position, PacketList& packets, std::string& error);
    // Encodes what is left (a short last frame) and drains the encoder.
    bool flush(PacketList& packets, std::string& error);

private:
    static constexpr int64_t maximumSilenceSeconds = 10;

    explicit AudioEncoder(CodecContextPointer context);
    void place(const int16_t* interleaved, int64_t frameCount, int64_t position);
    bool encodePending(int frameSize, PacketList& packets, std::string& error);

    CodecContextPointer m_context;
    // Planar samples not yet encoded; the first of them sits at m_pendingPosition.
    std::vector<std::vector<float>> m_pending;
    std::optional<int64_t> m_pendingPosition;
};

}
