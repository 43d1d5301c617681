#pragma once

#include "Kit/Capture/AudioSource.hpp"
#include "Kit/Capture/FlashClickSchedule.hpp"

#include <memory>

namespace kit {

// A microphone port in a quiet room beside a clicker: silence, except a short click at each of
// the schedule's events. A click is a burst of a 1 kHz cosine at full strength from its first
// sample, so the first loud sample of a recorded click is where it began. With FlashCameraSource
// on the cameras, a recorded movie shows how far its sound has slipped from its picture.
//
// Sample n was heard n / 48000 seconds after the session started streaming, which is how it is
// matched to the schedule; the click of event k begins at sample round(48000 * its time).
//
// Thread contract: makeSamples on the session's capture thread only (it holds no state, so any
// thread would do).
class ClickAudioSource final : public AudioSource {
public:
    static constexpr double clickFrequency = 1000;
    static constexpr int clickSamples = sampleRate / 100; // 10 ms
    // About three quarters of full scale: far above the silence, short of clipping after AAC.
    static constexpr int clickAmplitude = 24000;

    // No source (and one console line) for an invalid schedule, or one whose clicks would overlap.
    static std::unique_ptr<ClickAudioSource> create(FlashClickSchedule schedule = {});

    const FlashClickSchedule& schedule() const { return m_schedule; }

    std::vector<int16_t> makeSamples(int64_t first, int count) override;

private:
    explicit ClickAudioSource(FlashClickSchedule schedule);

    int16_t sampleAt(int64_t n) const;

    const FlashClickSchedule m_schedule;
};

}
