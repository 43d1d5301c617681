#pragma once

#include "Kit/Writer/VideoEncoderPreset.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kit {

class DispatchQueue;

// Picks the libx264 preset a real-time recording starts with: the slowest (best) of the ladder
// that this machine encodes at least 1.3 times as fast as the frame rate, from speeds measured on
// the machine. Until anything is measured that is the fastest, ultrafast, so a recording never
// waits for a measurement. The probe (VideoEncoderProbe, in the background) gives the first
// speeds; every real-time recording then tells what its preset really kept while the application
// worked beside it, and a recording that fell behind keeps every later one below its preset. One
// console line whenever the choice is made or changes.
//
// Speeds are in pixels a second, so one measurement serves every movie size.
//
// Thread contract: thread-safe. shared() is the process's chooser, which the writer asks; a test
// may make its own.
class VideoEncoderPresetChooser {
public:
    static constexpr double headroom = 1.3;
    using Speeds = std::array<std::optional<double>, videoEncoderPresets.size()>;

    // The slowest preset, up to `ceiling`, whose speed is `headroom` times the frame rate at this
    // size; a preset past one that is too slow or not measured is never taken. The fastest is the
    // floor.
    static VideoEncoderPreset choose(const Speeds& speeds, VideoEncoderPreset ceiling, int width, int height, double frameRate);

    static VideoEncoderPresetChooser& shared();

    VideoEncoderPresetChooser() = default;
    ~VideoEncoderPresetChooser();
    VideoEncoderPresetChooser(const VideoEncoderPresetChooser&) = delete;
    VideoEncoderPresetChooser& operator=(const VideoEncoderPresetChooser&) = delete;

    VideoEncoderPreset presetFor(int width, int height, double frameRate) const;
    Speeds speeds() const;

    // The probe's speeds, measured at this size and frame rate: the choice is made.
    void noteProbed(const Speeds& speeds, int width, int height, double frameRate);
    // A real-time recording at `preset` kept this many frames a second while it recorded.
    void noteRecorded(VideoEncoderPreset preset, double framesPerSecond, int width, int height, double frameRate);
    // A real-time recording at `preset` was about to fall behind, keeping this many frames a
    // second, and went on at `fallback` from a key frame. No later recording starts at `preset`.
    void noteFellBehind(VideoEncoderPreset preset, VideoEncoderPreset fallback, double framesPerSecond, int width, int height, double frameRate);

    // Measures the machine once for the process, on a thread of its own at a low priority, for
    // movies of this size and frame rate; a second call does nothing. The probe pauses while a
    // real-time recording runs, so that it never takes the machine from one.
    void probeInBackground(int width, int height, double frameRate);
    // A real-time encoder began or ended (any thread).
    void noteRecordingBegan();
    void noteRecordingEnded();
    // Waits (in real time) while a real-time recording runs.
    void waitWhileRecording() const;
    // For benchmarks: no recording starts at a slower preset than `ceiling` from now on.
    void limitTo(VideoEncoderPreset ceiling);
    // For benchmarks: waits (in real time) for a probe that was started; false when the time ran out.
    bool waitForProbe(std::chrono::milliseconds timeout) const;

private:
    VideoEncoderPreset chooseLocked(int width, int height, double frameRate) const;
    void announceLocked(int width, int height, double frameRate, const std::string& reason);

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: written by the probe's thread and the writers' encoder threads, read by
    // any writer that starts.
    Speeds m_speeds {};
    VideoEncoderPreset m_ceiling { VideoEncoderPreset::medium };
    std::optional<VideoEncoderPreset> m_announced;
    int m_recordings { 0 };
    mutable std::condition_variable m_recordingsEnded;
    bool m_probeStarted { false };
    bool m_probed { false };
    mutable std::condition_variable m_probeDone;
    // Made by the first probeInBackground; last, so that it is joined before the rest goes.
    std::shared_ptr<DispatchQueue> m_probeQueue;
};

}
