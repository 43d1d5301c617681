/*
 * Keeps the process's measured preset speeds, indexed by preset, and a ceiling that only ever
 * drops, all under one mutex, and turns them into a preset through choose. The probe runs once on
 * its own dispatch queue and calls waitWhileRecording before each frame, so it stalls while the
 * recordings counted by noteRecordingBegan and noteRecordingEnded run. Its results, and the speeds
 * that recordings report, update the table and print a console line when the choice changes.
 */
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Writer/VideoEncoderProbe.hpp"

#include <cmath>

namespace kit {

namespace {

std::string framesPerSecondText(double pixelsPerSecond, int width, int height)
{
    // Pixels a second over pixels a frame gives frames a second, rounded: 124,416,000 / (1080 ×
    // 1920 = 2,073,600) reads "60 fps at 1080 x 1920".
    return std::to_string(std::lround(pixelsPerSecond / (double(width) * height))) + " fps at " + std::to_string(width) + " x " + std::to_string(height);
}

}

VideoEncoderPreset VideoEncoderPresetChooser::choose(const Speeds& speeds, VideoEncoderPreset ceiling, int width, int height, double frameRate)
{
    // At 1080 x 1920 and 30 fps, needed is 1.3 × 30 × 2,073,600 = 80,870,400 pixels a second.
    double needed = headroom * frameRate * double(width) * height;
    auto chosen = VideoEncoderPreset::ultrafast;
    for (auto preset : videoEncoderPresets) {
        auto& speed = speeds[size_t(preset)];
        // The walk stops at the first preset that is over the ceiling, unmeasured or too slow, so
        // a slower preset's own speed is never consulted past it; if ultrafast itself fails,
        // ultrafast is still returned.
        if (preset > ceiling || !speed || *speed < needed)
            break;
        chosen = preset;
    }
    return chosen;
}

VideoEncoderPresetChooser& VideoEncoderPresetChooser::shared()
{
    // A function-local static, built on the first call; the language makes that construction
    // happen once even across threads.
    static VideoEncoderPresetChooser chooser;
    return chooser;
}

VideoEncoderPresetChooser::~VideoEncoderPresetChooser()
{
    // The probe's task uses the chooser: it ends before anything else here goes.
    m_probeQueue.reset();
}

VideoEncoderPreset VideoEncoderPresetChooser::presetFor(int width, int height, double frameRate) const
{
    std::lock_guard lock(m_mutex);
    return chooseLocked(width, height, frameRate);
}

VideoEncoderPresetChooser::Speeds VideoEncoderPresetChooser::speeds() const
{
    std::lock_guard lock(m_mutex);
    return m_speeds;
}

VideoEncoderPreset VideoEncoderPresetChooser::chooseLocked(int width, int height, double frameRate) const
{
    return choose(m_speeds, m_ceiling, width, height, frameRate);
}

void VideoEncoderPresetChooser::noteProbed(const Speeds& speeds, int width, int height, double frameRate)
{
    std::lock_guard lock(m_mutex);
    // Only measured entries are copied, so a speed a recording reported for a preset the probe
    // stopped before is kept.
    for (size_t i = 0; i < speeds.size(); ++i)
        if (speeds[i])
            m_speeds[i] = speeds[i];
    m_probed = true;
    m_probeDone.notify_all();
    auto chosen = chooseLocked(width, height, frameRate);
    auto& speed = m_speeds[size_t(chosen)];
    announceLocked(width, height, frameRate, speed ? "measured " + framesPerSecondText(*speed, width, height) : "nothing measured");
}

void VideoEncoderPresetChooser::noteRecorded(VideoEncoderPreset preset, double framesPerSecond, int width, int height, double frameRate)
{
    std::lock_guard lock(m_mutex);
    double speed = framesPerSecond * width * height;
    m_speeds[size_t(preset)] = speed;
    // Before anything was announced this compares with ultrafast, so a recording that leaves the
    // choice at ultrafast prints nothing.
    if (chooseLocked(width, height, frameRate) != m_announced.value_or(VideoEncoderPreset::ultrafast))
        announceLocked(width, height, frameRate, std::string(videoEncoderPresetName(preset)) + " kept " + framesPerSecondText(speed, width, height) + " while recording");
}

void VideoEncoderPresetChooser::noteFellBehind(VideoEncoderPreset preset, VideoEncoderPreset fallback, double framesPerSecond, int width, int height, double frameRate)
{
    std::lock_guard lock(m_mutex);
    double speed = framesPerSecond * width * height;
    m_speeds[size_t(preset)] = speed;
    // The ceiling becomes the preset just faster than the one that fell behind (fast gives faster;
    // ultrafast stays ultrafast), and min keeps it from rising again.
    m_ceiling = std::min(m_ceiling, fasterVideoEncoderPreset(preset).value_or(VideoEncoderPreset::ultrafast));
    auto next = chooseLocked(width, height, frameRate);
    // Recorded directly, so the next noteRecorded compares against this choice; this line replaces
    // announceLocked's message.
    m_announced = next;
    Console::print(std::string("Video encoder: ") + videoEncoderPresetName(preset) + " fell behind (" + framesPerSecondText(speed, width, height)
        + "): " + videoEncoderPresetName(fallback) + " from a key frame, " + videoEncoderPresetName(next) + " from the next recording");
}

void VideoEncoderPresetChooser::announceLocked(int width, int height, double frameRate, const std::string& reason)
{
    // Callers already hold m_mutex; the announced preset is whatever the current speeds and
    // ceiling choose.
    m_announced = chooseLocked(width, height, frameRate);
    Console::print(std::string("Video encoder: ") + videoEncoderPresetName(*m_announced) + " (" + reason + ")");
}

void VideoEncoderPresetChooser::probeInBackground(int width, int height, double frameRate)
{
    std::lock_guard lock(m_mutex);
    // Only the first call's size and frame rate are probed; later calls return here.
    if (m_probeStarted)
        return;
    m_probeStarted = true;
    m_probeQueue = DispatchQueue::create("video encoder probe");
    m_probeQueue->async([this, width, height, frameRate] {
        // The task takes no lock itself: waitWhileRecording and noteProbed each lock m_mutex,
        // after probeInBackground has released it.
        auto speeds = VideoEncoderProbe::run(width, height, frameRate, headroom, [this] { waitWhileRecording(); });
        noteProbed(speeds, width, height, frameRate);
    });
}

void VideoEncoderPresetChooser::noteRecordingBegan()
{
    std::lock_guard lock(m_mutex);
    ++m_recordings;
}

void VideoEncoderPresetChooser::noteRecordingEnded()
{
    std::lock_guard lock(m_mutex);
    // Waiters wake only when the count returns to zero, so Began and Ended calls must pair.
    if (--m_recordings == 0)
        m_recordingsEnded.notify_all();
}

void VideoEncoderPresetChooser::waitWhileRecording() const
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wake-ups and returns at once when nothing is recording.
    m_recordingsEnded.wait(lock, [this] { return m_recordings == 0; });
}

void VideoEncoderPresetChooser::limitTo(VideoEncoderPreset ceiling)
{
    std::lock_guard lock(m_mutex);
    m_ceiling = std::min(m_ceiling, ceiling);
}

bool VideoEncoderPresetChooser::waitForProbe(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // With no probe started the predicate holds at once but m_probed is false, so the result is
    // false; it is true only once noteProbed has run.
    return m_probeDone.wait_for(lock, timeout, [this] { return m_probed || !m_probeStarted; }) && m_probed;
}

}
