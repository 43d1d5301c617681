#pragma once

#include "Classes/Capture/VideoFrameDropStage.hpp"
#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Media/MediaTime.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kit {
class AssetWriter;
class DispatchQueue;
class AssetWriterInput;
class SampleBuffer;
}

// Writes one QuickTime movie of composed frames and microphone audio to a fresh "<UUID>.MOV" in
// the temporary folder (a photo's moment of recording: "<UUID>.photo.MOV", which recovery never
// takes for a user's movie). The writer (its encoders, its file) opens as soon as the recording
// begins, on a thread of the recorder's own, so the frames that come meanwhile wait for it instead
// of being lost. The first video frame only fixes the start of the movie's timeline; it is not
// itself in the movie.
//
// Sound is never given up for the picture's sake: audio that comes before the first frame is
// kept until that frame fixes the timeline (what is stamped before it is left out then), and
// audio the writer has no room for yet waits here for its turn. Frames wait here too while the
// writer starts, up to a second of them. Video frames that must go are counted, wherever they go:
// the caller notes the ones lost before they reach the recorder, the recorder counts the ones the
// writer did not take. When a recording that dropped frames finishes, one line says how many
// ("Dropped N of M video frames"); a recording in which no frame reached the movie says so and
// leaves no file.
//
// Thread contract: appends and noteDroppedVideoFrame run on the data output queue;
// beginRecording and finishRecording may run on other threads. The writer and its inputs are
// handed over under m_mutex, so no append reaches a writer that finishRecording has taken. The
// writer starts on the "movie recorder start" queue; a finishRecording meanwhile never waits for
// it: it leaves its completion for that queue, which finishes as soon as the writer has started.
// isRecording is an atomic that frame routing reads without the lock.
class MovieRecorder {
public:
    using Completion = std::function<void(const kit::URL& outputURL)>;

    // A user's recording, kept when it is finished; or a photo's moment of recording, whose file
    // is only ever thrown away.
    enum class Purpose { movie, photo };

    MovieRecorder(kit::OutputSettings audioSettings, kit::OutputSettings videoSettings, kit::AffineTransform videoTransform, Purpose purpose = Purpose::movie);
    ~MovieRecorder();
    MovieRecorder(const MovieRecorder&) = delete;
    MovieRecorder& operator=(const MovieRecorder&) = delete;

    void beginRecording();
    void appendVideo(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);
    void appendAudio(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);
    // A frame of the recording that was lost before it reached the recorder. Frames before the
    // movie's timeline starts do not count.
    void noteDroppedVideoFrame(kit::MediaTime presentationTime, VideoFrameDropStage stage);
    // Calls the completion with the file's URL when the writer is done, on the writer's thread;
    // never when there was no writer. A recording in which no video frame reached the movie has
    // no movie: its writer is cancelled, and the completion is called with the URL, where no file is.
    void finishRecording(Completion completion);

    bool isRecording() const { return m_isRecording.load(std::memory_order_acquire); }
    // Where the movie is being written; nothing before a successful beginRecording.
    std::optional<kit::URL> outputURL() const;
    const kit::AffineTransform& videoTransform() const { return m_videoTransform; }
    const kit::OutputSettings& videoSettings() const { return m_videoSettings; }
    const kit::OutputSettings& audioSettings() const { return m_audioSettings; }

    // The frames of the movie's timeline after its first, and those of them that were dropped (in
    // all, and at one stage: the writer's are counted here, the others noted by the caller); final
    // once finishRecording's completion has been called.
    int64_t videoFrameCount() const;
    int64_t droppedVideoFrameCount() const;
    int64_t droppedVideoFrameCount(VideoFrameDropStage stage) const;

    static kit::URL makeOutputURL(Purpose purpose = Purpose::movie);
    // Whether a file in the temporary folder is a photo's moment of recording.
    static bool isPhotoRecordingName(const std::string& fileName);

    // For tests and benchmarks that append faster than a camera would: waits (in real time) until
    // the writer has started and taken every frame and sound appended so far. False when the time
    // ran out.
    bool waitUntilWritten(std::chrono::milliseconds timeout);

private:
    enum class WriterState { idle, starting, started, failed };

    void startWriter(const std::shared_ptr<kit::AssetWriter>& writer);
    void appendFrameLocked(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);
    void appendPendingVideoLocked();
    void appendPendingAudioLocked();
    void dropFrameLocked();
    void finishWriter(const std::shared_ptr<kit::AssetWriter>& writer, Completion completion);
    bool hasPendingMediaLocked() const;
    int64_t lateDroppedLocked() const;
    bool drainPendingMedia(std::chrono::steady_clock::time_point deadline);

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: set by beginRecording, taken by finishRecording, used by the appends.
    std::shared_ptr<kit::AssetWriter> m_assetWriter;
    std::shared_ptr<kit::AssetWriterInput> m_assetWriterVideoInput;
    std::shared_ptr<kit::AssetWriterInput> m_assetWriterAudioInput;
    std::optional<kit::URL> m_outputURL;
    // Guarded by m_mutex: beginRecording moves idle → starting, the start queue starting →
    // started or failed; a finishRecording during the start leaves its completion here for it.
    WriterState m_writerState { WriterState::idle };
    std::optional<Completion> m_finishAfterStart;
    // Guarded by m_mutex: the first frame's time, and whether the writer's session starts there yet.
    std::optional<kit::MediaTime> m_timelineStart;
    std::optional<kit::MediaTime> m_lastVideoTime; // the newest frame taken after the first
    bool m_sessionStarted { false };
    // Guarded by m_mutex: frames and sound appended (data output queue) that the writer has not
    // taken yet: it is still starting, or has no room.
    std::deque<std::shared_ptr<kit::SampleBuffer>> m_pendingVideo;
    std::deque<std::shared_ptr<kit::SampleBuffer>> m_pendingAudio;
    // Guarded by m_mutex: counted by the appends and noteDroppedVideoFrame, read by anyone.
    int64_t m_videoFrames { 0 };
    int64_t m_droppedVideoFrames { 0 };
    std::array<int64_t, videoFrameDropStageCount> m_droppedByStage {};
    const kit::AffineTransform m_videoTransform;
    const kit::OutputSettings m_videoSettings;
    const kit::OutputSettings m_audioSettings;
    const Purpose m_purpose;
    std::atomic<bool> m_isRecording { false }; // written under m_mutex, read by routing without it
    // Made by beginRecording before anything is posted to it; last, so that it is joined first.
    std::shared_ptr<kit::DispatchQueue> m_startQueue;
};
