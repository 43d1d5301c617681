#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace kit {

// A movie's first sound track, decoded (FFmpeg's libavcodec: AAC as the movie writer writes it,
// or whatever the file holds) into interleaved 32-bit float samples at the track's own rate and
// channel count, from its start to its end, for a desktop audio device to play.
//
// Thread contract: thread-bound to whoever owns it (the movie player's queue).
class MovieAudioDecoder {
public:
    // Nothing, and why, when the file has no sound track or it cannot be decoded.
    static std::unique_ptr<MovieAudioDecoder> open(const std::filesystem::path& path, std::string& error);
    ~MovieAudioDecoder();
    MovieAudioDecoder(const MovieAudioDecoder&) = delete;
    MovieAudioDecoder& operator=(const MovieAudioDecoder&) = delete;

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channels; }
    // Appends the next decoded samples (one or more of the codec's frames) to `samples`; false at
    // the end of the track, or when the track stops decoding (an unknown sample format included).
    bool decodeMore(std::vector<float>& samples);

private:
    MovieAudioDecoder() = default;
    bool openFile(const std::filesystem::path& path, std::string& error);
    bool append(const AVFrame& frame, std::vector<float>& samples) const;

    AVFormatContext* m_format { nullptr };
    AVCodecContext* m_codec { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_frame { nullptr };
    int m_stream { -1 };
    int m_sampleRate { 0 };
    int m_channels { 0 };
    bool m_drained { false };
};

}
