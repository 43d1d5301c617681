/*
 * Summarises a report's pairs: the mean, the largest and the drift of the click-minus-flash
 * offsets, with windows bounded by the flash times of the first and last stored pair.
 */
#include "Tools/AVSyncProbe/AVSyncReport.hpp"

#include <cmath>

namespace {

// Mean offset of the pairs whose flash lies in [from, to], both ends included; it is empty when no
// pair does.
std::optional<double> meanOffset(const std::vector<AVSyncReport::Pair>& pairs, double from, double to)
{
    double sum = 0;
    int count = 0;
    for (auto& pair : pairs) {
        if (pair.flashSeconds >= from && pair.flashSeconds <= to)
            sum += pair.offsetSeconds(), ++count;
    }
    return count ? std::optional(sum / count) : std::nullopt;
}

}

double AVSyncReport::meanOffsetSeconds() const
{
    // Covers the first to the last pair's flash; an empty list gives 0.
    return pairs.empty() ? 0 : *meanOffset(pairs, pairs.front().flashSeconds, pairs.back().flashSeconds);
}

double AVSyncReport::largestOffsetSeconds() const
{
    double largest = 0;
    for (auto& pair : pairs) {
        if (std::abs(pair.offsetSeconds()) > std::abs(largest))
            largest = pair.offsetSeconds();
    }
    return largest;
}

std::optional<double> AVSyncReport::driftSeconds(double windowSeconds) const
{
    if (pairs.empty())
        return std::nullopt;
    double first = pairs.front().flashSeconds, last = pairs.back().flashSeconds;
    // Each window contains its own end pair, so neither mean is empty when the window is not
    // negative. Over a 30 s recording, a 60 s window covers every pair in both, so the drift is 0.
    auto early = meanOffset(pairs, first, first + windowSeconds);
    auto late = meanOffset(pairs, last - windowSeconds, last);
    return *late - *early;
}
