#pragma once

#include <optional>
#include <vector>

// What AVSyncProbe found in a movie: its flashes, its clicks and each click beside its flash. A
// positive offset is sound that comes late.
struct AVSyncReport {
    struct Pair {
        double flashSeconds = 0;
        double clickSeconds = 0;
        // The flash is one of flashesAfterGap: it may be seen late by whole frames.
        bool flashAfterGap = false;
        double offsetSeconds() const { return clickSeconds - flashSeconds; }
    };

    std::vector<double> flashes; // every flash found, in seconds on the movie's timeline
    // The flashes whose frame came more than one and a half frame periods after the frame before
    // it, or first in the movie: a lit frame may have been dropped before it (or come before the
    // movie began), so the flash may be seen late by whole frames.
    std::vector<double> flashesAfterGap;
    std::vector<double> clicks;  // every click found
    std::vector<Pair> pairs;     // each click with the flash nearest to it, when one is near enough
    int videoFrames = 0;
    double audioSeconds = 0;

    double meanOffsetSeconds() const;
    double largestOffsetSeconds() const; // the largest in size, with its sign
    // The mean offset of the pairs whose flash is in the last `windowSeconds` of flashes, less that
    // of the first `windowSeconds`: how far the sound wandered over the recording. Nothing without
    // pairs.
    std::optional<double> driftSeconds(double windowSeconds = 60) const;
};
