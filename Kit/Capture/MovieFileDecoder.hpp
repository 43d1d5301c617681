#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace kit {

// Reads a movie file's first video track as a sequence of pictures in time, for a movie file
// played as a camera. Decodes forward from where it is and seeks only when asked for a time
// before the current frame or more than a second past it; holds the frame shown and at most
// one frame decoded ahead, so memory stays bounded whatever the file's length.
//
// Thread contract: thread-bound to whoever owns it (the movie-file camera source, on the
// session's capture thread).
class MovieFileDecoder {
public:
    // Opens the file as the container its content shows (never by its name alone) and decodes its
    // first frame, so that a file that opens but holds nothing playable is refused here. Nothing,
    // with the reason in `error` (FFmpeg's own last error beside it), when that fails.
    static std::unique_ptr<MovieFileDecoder> open(const std::filesystem::path& path, std::string& error);

    ~MovieFileDecoder();
    MovieFileDecoder(const MovieFileDecoder&) = delete;
    MovieFileDecoder& operator=(const MovieFileDecoder&) = delete;

    // The track's length, from the file's header, or learned at the end of the first pass for a
    // file whose header does not say; nothing until then.
    std::optional<double> durationSeconds() const { return m_duration; }

    // The picture shown at `seconds` from the track's start: the last frame that starts at or
    // before it (the last frame of all, past the end). Owned by the decoder and valid until the
    // next call.
    const AVFrame* frameAt(double seconds);

private:
    MovieFileDecoder() = default;

    bool openFile(const std::filesystem::path& path, std::string& error);
    // The next frame in decoding order into m_next; false at the end of the track or when the
    // decoder fails.
    bool decodeNext();
    void seek(double seconds);
    double frameSeconds(const AVFrame& frame);
    void learnDuration();

    AVFormatContext* m_format { nullptr };
    AVCodecContext* m_codec { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_current { nullptr };
    AVFrame* m_next { nullptr };
    int m_stream { -1 };
    double m_timeBase { 0 };
    int64_t m_startTimestamp { 0 };
    double m_frameInterval { 1.0 / 30 }; // the track's nominal frame interval, for untimed frames

    bool m_hasCurrent { false };
    bool m_hasNext { false };
    double m_currentSeconds { 0 };
    double m_nextSeconds { 0 };
    bool m_drained { false }; // the end of the file was passed to the decoder
    std::optional<double> m_duration;
};

}
