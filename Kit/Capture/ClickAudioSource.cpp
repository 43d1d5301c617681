#include "Kit/Capture/ClickAudioSource.hpp"

#include "Kit/Foundation/Console.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kit {

std::unique_ptr<ClickAudioSource> ClickAudioSource::create(FlashClickSchedule schedule)
{
    if (!schedule.isValid() || schedule.periodSeconds * sampleRate <= clickSamples) {
        Console::print("ClickAudioSource: cannot click every " + std::to_string(schedule.periodSeconds) + " s from " + std::to_string(schedule.phaseSeconds) + " s");
        return nullptr;
    }
    return std::unique_ptr<ClickAudioSource>(new ClickAudioSource(schedule));
}

ClickAudioSource::ClickAudioSource(FlashClickSchedule schedule)
    : m_schedule(schedule)
{
}

std::vector<int16_t> ClickAudioSource::makeSamples(int64_t first, int count)
{
    std::vector<int16_t> samples(size_t(std::max(count, 0)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sampleAt(first + int64_t(i));
    return samples;
}

int16_t ClickAudioSource::sampleAt(int64_t n) const
{
    // The latest event at or before sample n; its click, if n is still in it.
    int64_t events = m_schedule.eventsUntil(n * 1'000'000'000 / sampleRate);
    // The integer division may put an event's own sample one short of it: look at the next too.
    for (int64_t event = std::max<int64_t>(events - 1, 0); event <= events; ++event) {
        int64_t into = n - m_schedule.eventSample(event, sampleRate);
        if (into >= 0 && into < clickSamples)
            return int16_t(std::lround(clickAmplitude * std::cos(2 * std::numbers::pi * clickFrequency * double(into) / sampleRate)));
    }
    return 0;
}

}
