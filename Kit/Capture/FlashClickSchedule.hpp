#pragma once

#include <cmath>
#include <cstdint>

namespace kit {

// When the flash-and-click sensors fire (FlashCameraSource, ClickAudioSource): once every period,
// first at the phase, counted from the moment the session starts streaming, which is frame 0 of
// every camera and sample 0 of every microphone port. The camera and the microphone share it, so
// a recorded flash and its click happened at the same capture instant and any distance between
// them in a movie is the pipeline's doing.
//
// The default phase puts the flash on a frame instant at 30 fps (frame 15) and the click in the
// middle of a sound chunk (sample 24000 is 23.4375 chunks of 1024), so neither hides a rounding
// to a chunk boundary.
struct FlashClickSchedule {
    double periodSeconds = 1;
    double phaseSeconds = 0.5;

    bool isValid() const { return periodSeconds > 0 && phaseSeconds >= 0 && std::isfinite(periodSeconds) && std::isfinite(phaseSeconds); }

    // How many events happened at or before `nanoseconds` since the start: whole nanoseconds, so
    // that an event on a frame instant falls on that frame whatever the rounding of a double.
    int64_t eventsUntil(int64_t nanoseconds) const
    {
        int64_t phase = std::llround(phaseSeconds * 1e9);
        int64_t period = std::llround(periodSeconds * 1e9);
        return nanoseconds < phase ? 0 : (nanoseconds - phase) / period + 1;
    }

    // The sample at which event `index` (0, 1, ...) begins, at `sampleRate`.
    int64_t eventSample(int64_t index, int sampleRate) const
    {
        return std::llround((phaseSeconds + double(index) * periodSeconds) * sampleRate);
    }
};

}
