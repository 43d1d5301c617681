/*
 * Turns hearing-time estimates into the stream's samples. next() first lets placeOffset tie stream
 * samples to timeline samples, then asks the click source for the samples at that timeline
 * position, and findClicks reports each event that begins inside the chunk. Before any estimate,
 * chunks are silence. m_streamSample advances by every chunk's count, silent or not, so the
 * stream's numbering never skips.
 */
#include "Tools/ScreenFlashClick/ClickTrack.hpp"

#include "Kit/Capture/ClickAudioSource.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int sampleRate = kit::AudioSource::sampleRate;

// Truncated to whole nanoseconds: at 48000 samples a second, one sample is 20833 ns.
std::chrono::nanoseconds samplesDuration(int64_t samples)
{
    return std::chrono::nanoseconds(samples * 1'000'000'000 / sampleRate);
}

}

std::unique_ptr<ClickTrack> ClickTrack::create(FlashClickTimeline timeline, std::chrono::microseconds tolerance)
{
    auto source = kit::ClickAudioSource::create(timeline.schedule);
    if (!source)
        return nullptr;
    // Truncated to whole samples: 2000 µs at 48000 gives 96.
    int64_t toleranceSamples = tolerance.count() * sampleRate / 1'000'000;
    return std::unique_ptr<ClickTrack>(new ClickTrack(timeline, std::move(source), toleranceSamples));
}

ClickTrack::ClickTrack(FlashClickTimeline timeline, std::unique_ptr<kit::ClickAudioSource> source, int64_t toleranceSamples)
    : m_timeline(timeline)
    , m_source(std::move(source))
    , m_toleranceSamples(toleranceSamples)
{
}

ClickTrack::~ClickTrack() = default;

int64_t ClickTrack::timelineSampleAt(TimePoint heardAt) const
{
    auto since = std::chrono::duration<double>(heardAt - m_timeline.start).count();
    // Rounded to the nearest sample; a heardAt before start gives a negative sample.
    return std::llround(since * sampleRate);
}

void ClickTrack::placeOffset(TimePoint firstHeardAt, Chunk& chunk)
{
    // The offset that would make this chunk's first sample the timeline sample heard at
    // firstHeardAt. For example, 12000 samples handed out and an estimate naming timeline sample
    // 30000 gives 18000.
    int64_t wanted = timelineSampleAt(firstHeardAt) - m_streamSample;
    if (!m_offset) {
        m_offset = wanted;
        return;
    }
    // The window holds the latest agreeingEstimates errors; until it is full, the offset stays
    // put.
    m_errors.push_back(wanted - *m_offset);
    if (m_errors.size() > size_t(agreeingEstimates))
        m_errors.pop_front();
    if (m_errors.size() < size_t(agreeingEstimates))
        return;
    // Jitter scatters the estimates on both sides; a real change pushes every one of them the
    // same way, past the tolerance.
    bool allLate = std::all_of(m_errors.begin(), m_errors.end(), [this](int64_t error) { return error > m_toleranceSamples; });
    bool allEarly = std::all_of(m_errors.begin(), m_errors.end(), [this](int64_t error) { return error < -m_toleranceSamples; });
    if (!allLate && !allEarly)
        return;
    double sum = 0;
    for (int64_t error : m_errors)
        sum += double(error);
    // For example, eight errors between 100 and 120, all past a 96-sample tolerance, move the
    // offset by their rounded mean. Clearing the window means the next move needs a fresh eight.
    int64_t move = std::llround(sum / double(m_errors.size()));
    chunk.movedBySamples = move;
    *m_offset += move;
    m_errors.clear();
}

void ClickTrack::findClicks(int count, TimePoint firstHeardAt, Chunk& chunk) const
{
    const auto& schedule = m_timeline.schedule;
    // The timeline sample of the chunk's first sample.
    int64_t first = m_streamSample + *m_offset;
    // The first event that may begin at or after the chunk's first sample, then every one in it.
    double fromSeconds = double(first) / sampleRate - schedule.phaseSeconds;
    int64_t event = std::max<int64_t>(0, int64_t(std::floor(fromSeconds / schedule.periodSeconds)));
    for (;; ++event) {
        int64_t begins = schedule.eventSample(event, sampleRate);
        if (begins >= first + count)
            break;
        // An event that began before the chunk belongs to an earlier chunk, so a click is reported
        // only in the chunk holding its first sample.
        if (begins >= first) {
            int64_t into = begins - first;
            // Its hearing time is the chunk's plus the click's distance into the chunk.
            chunk.clicks.push_back({ event, m_streamSample + into, m_timeline.instantOf(event), firstHeardAt + samplesDuration(into) });
        }
    }
}

ClickTrack::Chunk ClickTrack::next(int count, std::optional<TimePoint> firstHeardAt)
{
    Chunk chunk;
    // A negative count is treated as zero samples.
    count = std::max(count, 0);
    if (firstHeardAt)
        placeOffset(*firstHeardAt, chunk);
    if (m_offset) {
        int64_t first = m_streamSample + *m_offset;
        chunk.samples = m_source->makeSamples(first, count);
        // A chunk the server gave no estimate for follows the offset, so it is heard on time.
        findClicks(count, firstHeardAt.value_or(m_timeline.start + samplesDuration(first)), chunk);
    } else {
        chunk.samples.assign(size_t(count), 0);
    }
    m_streamSample += count;
    return chunk;
}
