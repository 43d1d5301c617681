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

// Reads a movie file's first video track as a sequence of pictures in presentation order, for a
// movie file played as a camera. Holds only what FFmpeg's decoder holds: the pictures it hands
// out are the caller's.
//
// Thread contract: thread-bound to whoever owns it (the playback's decoder thread, once opened).
class MovieFileDecoder {
public:
    // Opens the file as the container its content shows (never by its name alone) and decodes its
    // first picture, so that a file that opens but holds nothing playable is refused here (that
    // picture is the first decodeNext hands out). Nothing, with the reason in `error` (FFmpeg's
    // own last error beside it), when that fails.
    static std::unique_ptr<MovieFileDecoder> open(const std::filesystem::path& path, std::string& error);

    ~MovieFileDecoder();
    MovieFileDecoder(const MovieFileDecoder&) = delete;
    MovieFileDecoder& operator=(const MovieFileDecoder&) = delete;

    // The track's length, from the file's header, or learned at the end of the first pass for a
    // file whose header does not say; nothing until then.
    std::optional<double> durationSeconds() const { return m_duration; }
    // The track's nominal time from one picture to the next.
    double frameIntervalSeconds() const { return m_frameInterval; }

    // The next picture into `picture` (whatever it held is released first), with the time it
    // starts from the track's start; nothing at the end of the track or when the decoder fails.
    std::optional<double> decodeNext(AVFrame& picture);
    // To the key frame at or before `seconds`: decodeNext goes on from there. A file that cannot
    // seek there is read again from its start.
    void seek(double seconds);
    // To the first key frame at or after `seconds`, skipping what lies before it (a decoder that
    // fell behind the clock); false, and nothing moved, when there is none.
    bool skipTo(double seconds);

private:
    MovieFileDecoder() = default;

    bool openFile(const std::filesystem::path& path, std::string& error);
    void restart();
    bool receive(AVFrame& picture);
    double frameSeconds(const AVFrame& frame) const;
    void learnDuration();

    AVFormatContext* m_format { nullptr };
    AVCodecContext* m_codec { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_first { nullptr }; // the picture open() decoded, until decodeNext hands it out
    int m_stream { -1 };
    double m_timeBase { 0 };
    int64_t m_startTimestamp { 0 };
    double m_frameInterval { 1.0 / 30 }; // the track's nominal frame interval, for untimed frames

    std::optional<double> m_lastSeconds; // the last picture handed out since the last seek
    bool m_drained { false }; // the end of the file was passed to the decoder
    std::optional<double> m_duration;
};

}
