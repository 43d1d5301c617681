#include "Kit/Capture/ToneAudioSource.hpp"

#include "Kit/Foundation/Console.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace kit {

std::unique_ptr<ToneAudioSource> ToneAudioSource::create(double frequency, int amplitude)
{
    if (!(frequency > 0 && frequency < sampleRate / 2.0) || amplitude < 0 || amplitude > 32767) {
        Console::print("ToneAudioSource: cannot play " + std::to_string(frequency) + " Hz at amplitude " + std::to_string(amplitude));
        return nullptr;
    }
    return std::unique_ptr<ToneAudioSource>(new ToneAudioSource(frequency, amplitude));
}

std::unique_ptr<ToneAudioSource> ToneAudioSource::makeBackPort()
{
    return create(backPortFrequency);
}

std::unique_ptr<ToneAudioSource> ToneAudioSource::makeFrontPort()
{
    return create(frontPortFrequency);
}

ToneAudioSource::ToneAudioSource(double frequency, int amplitude)
    : m_frequency(frequency)
    , m_amplitude(amplitude)
{
}

std::vector<int16_t> ToneAudioSource::makeSamples(int64_t first, int count)
{
    std::vector<int16_t> samples(size_t(std::max(count, 0)));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The phase in whole cycles, reduced before it is scaled: n * f stays exact in a double
        // for days of samples, whereas 2 pi f n / rate would lose the phase's fraction first.
        double n = double(first + int64_t(i));
        double cycles = std::fmod(n * m_frequency, double(sampleRate)) / sampleRate;
        samples[i] = int16_t(std::lround(m_amplitude * std::sin(2 * std::numbers::pi * cycles)));
    }
    return samples;
}

}
