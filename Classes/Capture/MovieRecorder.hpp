#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace kit {
class AssetWriter;
class AssetWriterInput;
class SampleBuffer;
}

// Writes one QuickTime movie of composed frames and microphone audio to a fresh "<UUID>.MOV" in
// the temporary folder. The first video frame starts the writer and fixes the start of the
// movie's timeline; it is not itself in the movie.
//
// Thread contract: appends run on the data output queue; beginRecording and finishRecording may
// run on other threads. The writer and its inputs are handed over under m_mutex, so no append
// reaches a writer that finishRecording has taken; isRecording is an atomic that frame routing
// reads without the lock.
class MovieRecorder {
public:
    using Completion = std::function<void(const kit::URL& outputURL)>;

    MovieRecorder(kit::OutputSettings audioSettings, kit::OutputSettings videoSettings, kit::AffineTransform videoTransform);

    void beginRecording();
    void appendVideo(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);
    void appendAudio(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);
    // Calls the completion with the file's URL when the writer is done, on the writer's thread;
    // never when there was no writer. A recording that no video frame started has no movie: its
    // writer is cancelled, and the completion is called at once on the caller's thread with the
    // URL, where no file is.
    void finishRecording(Completion completion);

    bool isRecording() const { return m_isRecording.load(std::memory_order_acquire); }
    const kit::AffineTransform& videoTransform() const { return m_videoTransform; }
    const kit::OutputSettings& videoSettings() const { return m_videoSettings; }
    const kit::OutputSettings& audioSettings() const { return m_audioSettings; }

    static kit::URL makeOutputURL();

    // For tests and benchmarks that append faster than a camera would: waits (in real time) until
    // the writer has taken every frame and sound appended so far. False when the time ran out.
    bool waitUntilWritten(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    // Guarded by m_mutex: set by beginRecording, taken by finishRecording, used by the appends.
    std::shared_ptr<kit::AssetWriter> m_assetWriter;
    std::shared_ptr<kit::AssetWriterInput> m_assetWriterVideoInput;
    std::shared_ptr<kit::AssetWriterInput> m_assetWriterAudioInput;
    const kit::AffineTransform m_videoTransform;
    const kit::OutputSettings m_videoSettings;
    const kit::OutputSettings m_audioSettings;
    std::atomic<bool> m_isRecording { false }; // written under m_mutex, read by routing without it
};
