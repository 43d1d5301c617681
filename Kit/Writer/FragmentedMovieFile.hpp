#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Writer/FFmpegObjects.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The movie while it is being recorded: a fragmented QuickTime file whose header (an empty
// movie box) is written at once and whose samples follow in fragments, cut by the writer on the
// capture's time (cutFragmentOlderThan) and each handed to the kernel as soon as it is cut. A
// process killed at any moment leaves a file that players read up to the last whole fragment.
//
// Every timestamp is moved later by `timelineOffset` (the audio encoder's priming), so that
// none is negative. An empty movie box has no room for the edits that would place a track that
// starts late, so each track's first fragment carries its first timestamp as its base decode
// time instead: a player finds the pictures and the sound where they belong to each other, the
// whole timeline `timelineOffset` late and the priming heard as a moment of silence. The file also
// remembers where each track starts, for the finished movie: in memory (trackTimings) and, for a
// recording whose process dies, in the file, as a TrackStartBox written with the track's first
// packet, so that it precedes every fragment holding the track's samples.
//
// The newest video packet waits for the next one before it goes to the muxer, so that its duration
// is the real distance to its successor: the muxer starts each fragment where the previous
// fragment's last sample ends, so a sample after missing frames (dropped on the way) would
// otherwise be shown at the time of the first one missing. At most one frame waits; finish()
// writes it with the expected duration.
//
// The file is made with an exclusive flock on it, held while it is open and until the finished
// movie replaces it, so that recovery in another process leaves a recording that is still going
// alone; a file that cannot be locked is not recorded into.
//
// Thread contract: made on one thread, then used on one thread at a time (the writer's
// "movie writer" thread).
class FragmentedMovieFile {
public:
    struct Tracks {
        const AVCodecContext* video = nullptr;
        AffineTransform videoTransform;
        const AVCodecContext* audio = nullptr;
        AVRational timelineOffset { 0, 1 };
    };

    // Nothing, with the reason in `error`, when the file cannot be made or its header written.
    static std::unique_ptr<FragmentedMovieFile> create(const std::filesystem::path& path, const Tracks& tracks, std::string& error);
    ~FragmentedMovieFile();
    FragmentedMovieFile(const FragmentedMovieFile&) = delete;
    FragmentedMovieFile& operator=(const FragmentedMovieFile&) = delete;

    int videoStreamIndex() const { return m_videoStream; }
    int audioStreamIndex() const { return m_audioStream; }

    // Writes one packet stamped in `timeBase` and hands any fragment it completes to the kernel.
    // False with the reason when the file cannot be written (disk full, file too large).
    bool write(AVPacket& packet, int streamIndex, AVRational timeBase, std::string& error);
    // Hands the fragment being filled to the kernel when its first sample was captured before
    // `micros` (on the movie's timeline, before the offset). False with the reason when the file
    // cannot be written.
    bool cutFragmentOlderThan(int64_t micros, std::string& error);
    // Writes the last fragment and closes the file.
    bool finish(std::string& error);

    // Where each stream's first packet sits on the movie's timeline (before the offset) and how
    // long its last packet lasts, in the stream's time base; nothing for a stream without
    // packets. Indexed by stream.
    struct TrackTiming {
        std::optional<int64_t> decodeTime;
        int64_t lastDuration = 0;
        AVRational timeBase { 1, 1 };
    };
    std::vector<TrackTiming> trackTimings() const;

    // The QuickTime display matrix for an affine transform: [a b 0; c d 0; tx ty 1], 16.16 fixed
    // point with the last column in 2.30.
    static void displayMatrix(const AffineTransform& transform, int32_t matrix[9]);

private:
    explicit FragmentedMovieFile(AVFormatContext* format);
    bool addStream(const AVCodecContext& codec, int& index, std::string& error);

    bool writeTrackStart(int streamIndex, std::string& error);
    bool flushed(int result, std::string& error);
    // Hands a packet, already in the stream's time base and offset, to the muxer.
    bool mux(AVPacket& packet, std::string& error);

    struct PacketDeleter {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };

    AVFormatContext* m_format;
    int m_lock { -1 }; // a descriptor of the file holding its flock, while it is open
    AVRational m_timelineOffset { 0, 1 };
    std::vector<TrackTiming> m_timings; // by stream
    int m_videoStream { -1 };
    int m_audioStream { -1 };
    bool m_open { false };
    // The newest video packet, not yet muxed (see above); its stream time base, offset applied.
    std::unique_ptr<AVPacket, PacketDeleter> m_heldVideoPacket;
    // Streams that have had a packet muxed, so the first one's TrackStartBox goes with it.
    std::vector<bool> m_muxedStreams; // by stream
    // When the first sample of the fragment being filled was captured, in microseconds on the
    // movie's timeline; nothing while it is empty.
    std::optional<int64_t> m_fragmentStartMicros;
};

}
