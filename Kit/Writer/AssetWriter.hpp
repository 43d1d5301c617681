#pragma once

#include "Kit/Foundation/URL.hpp"
#include "Kit/Media/MediaTime.hpp"
#include "Kit/Writer/AssetWriterStatus.hpp"
#include "Kit/Writer/FFmpegObjects.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AssetWriterInput;
class AudioEncoder;
class DispatchQueue;
class FragmentedMovieFile;
class PixelBuffer;
class SampleBuffer;
class VideoEncoder;

// Writes one QuickTime movie from one H.264 video input and one AAC audio input. While it
// records, the file is a fragmented movie flushed at every fragment (at most a fifth of a second
// long), so a crash loses the last fragment and the frames waiting to be encoded; a real-time
// input keeps those within 0.15 s of the newest frame, once its encoder has warmed up, dropping
// (and counting) what falls further behind. finishWriting turns the file into a plain movie
// before it reports completion.
//
// Thread contract: thread-safe. Video frames are converted and encoded on the "video encoder"
// thread; audio is encoded, the file written and finished, and completion handlers run, on the
// "movie writer" thread. Either may drop the last reference to the writer.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
public:
    enum class FileType { quickTimeMovie };

    // No writer (and one console line) for a URL that is not a file URL.
    static std::shared_ptr<AssetWriter> create(const URL& outputURL, FileType fileType);
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    const URL& outputURL() const { return m_outputURL; }
    FileType outputFileType() const { return m_fileType; }
    AssetWriterStatus status() const;
    // Why the writer failed; nothing unless the status is failed.
    std::optional<std::string> error() const;
    std::vector<std::shared_ptr<AssetWriterInput>> inputs() const;

    // One video and one audio input, each added to one writer, before writing starts.
    bool canAdd(const std::shared_ptr<AssetWriterInput>& input) const;
    void add(const std::shared_ptr<AssetWriterInput>& input);

    // Checks the inputs' settings, opens the encoders and writes the movie's header. False, with
    // the status failed and the reason in error(), when that cannot be done.
    bool startWriting();
    // The movie's timeline starts at this source time: a buffer stamped there is at time 0, and
    // what comes before it is left out. Once, after startWriting and before the first append.
    void startSessionAtSourceTime(MediaTime startTime);
    // Encodes what is queued, finishes the movie and then calls the completion on the
    // "movie writer" thread, with the status completed (or failed, if anything went wrong). A
    // writer that had already failed still calls the completion.
    void finishWriting(std::function<void()> completion);
    // Stops at once, drops what is queued and removes the file.
    void cancelWriting();

private:
    friend class AssetWriterInput;

    AssetWriter(URL outputURL, FileType fileType);

    // For the inputs.
    bool isAcceptingMediaData() const;
    bool append(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& sampleBuffer);
    bool appendVideo(AssetWriterInput& input, const std::shared_ptr<PixelBuffer>& pixelBuffer, MediaTime relativeTime);
    bool appendAudio(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& sampleBuffer, MediaTime relativeTime);

    // The newest media appended, in either input: the capture's clock, which cuts the fragments.
    void noteCaptured(MediaTime relativeTime);
    bool openEncodersAndFile(std::string& error);
    void fail(const std::string& reason);
    bool isWriting() const;

    // On the "video encoder" thread.
    void encodeVideo(PixelBuffer& pixelBuffer, int64_t time);
    void flushVideo();
    // On the "movie writer" thread.
    void encodeAudio(const SampleBuffer& sampleBuffer, int64_t position);
    void writePackets(const PacketList& packets, bool video);
    void finishFile();
    void discardFile();

    const URL m_outputURL;
    const FileType m_fileType;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: changed by the API calls (any thread) and by failures on the writer's
    // threads; read everywhere.
    AssetWriterStatus m_status { AssetWriterStatus::unknown };
    std::optional<std::string> m_error;
    std::optional<MediaTime> m_sessionStart;
    bool m_starting { false }; // between startWriting's check and its end
    bool m_finishing { false };
    std::vector<std::shared_ptr<AssetWriterInput>> m_inputs;
    AssetWriterInput* m_videoInput { nullptr };
    AssetWriterInput* m_audioInput { nullptr };
    int m_audioSampleRate { 0 };  // from the audio settings, set by startWriting
    int m_audioChannelCount { 0 };

    // Made by startWriting before the status turns to writing; afterwards the video encoder is
    // used only on the "video encoder" thread, the audio encoder and the file only on the
    // "movie writer" thread (each handed over by the queue that posts to it).
    std::unique_ptr<VideoEncoder> m_videoEncoder;
    std::unique_ptr<AudioEncoder> m_audioEncoder;
    std::unique_ptr<FragmentedMovieFile> m_file;
    bool m_madeFile { false }; // the path is ours to remove on cancel
    AVRational m_audioTimeBase { 1, 1 };
    // The newest sound or frame's time on the movie's timeline, in microseconds: written by the
    // appends, read by the "movie writer" thread to cut fragments on the capture's time.
    std::atomic<int64_t> m_newestCaptureMicros { 0 };

    // Last, so that they are joined before the encoders and the file go.
    std::shared_ptr<DispatchQueue> m_writerQueue;
    std::shared_ptr<DispatchQueue> m_videoQueue;
};

}
