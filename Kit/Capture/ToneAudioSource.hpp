#pragma once

#include "Kit/Capture/AudioSource.hpp"

#include <memory>

namespace kit {

// The simulated microphone port's sound: a sine tone, so that a test can tell from a recorded
// movie's audio which port was heard. The sample numbered n is amplitude * sin(2 pi f n / 48000),
// computed from n alone, so the tone is the same whatever chunks it is asked for in, and keeps
// its pitch over hours of samples.
//
// Thread contract: makeSamples on the session's capture thread only (it holds no state, so any
// thread would do).
class ToneAudioSource final : public AudioSource {
public:
    // The default ports' tones: far apart, so that a zero-crossing count tells them apart.
    static constexpr double backPortFrequency = 440;
    static constexpr double frontPortFrequency = 1000;
    // About a quarter of full scale (-12 dBFS): clearly heard, far from clipping after AAC.
    static constexpr int defaultAmplitude = 8000;

    // No source (and one console line) for a frequency outside (0, 24000) Hz or an amplitude
    // outside 0..32767.
    static std::unique_ptr<ToneAudioSource> create(double frequency, int amplitude = defaultAmplitude);
    static std::unique_ptr<ToneAudioSource> makeBackPort();
    static std::unique_ptr<ToneAudioSource> makeFrontPort();

    double frequency() const { return m_frequency; }
    int amplitude() const { return m_amplitude; }

    std::vector<int16_t> makeSamples(int64_t first, int count) override;

private:
    ToneAudioSource(double frequency, int amplitude);

    const double m_frequency;
    const int m_amplitude;
};

}
