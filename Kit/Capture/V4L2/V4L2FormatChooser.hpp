#pragma once

#include "Kit/Capture/V4L2/V4L2PixelFormat.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kit {

// Picks the mode a webcam should run in for the frames the phone's format asks for: the wanted
// size and rate when the camera offers them in a format we take, else the nearest mode, whose
// frames the converter then fits into the wanted size.
//
// Nearest means, in this order: a rate of at least half the wanted one (slower, every frame would
// be shown three times and more, which looks broken where a smaller picture only looks soft);
// the wanted proportions (within 1 %); at least the wanted size; at least the wanted rate; the
// smallest size above the wanted one (or the largest below it); the rate nearest above the wanted
// one (or the fastest below it). Between formats of one size and rate, uncompressed frames (no
// decoding, no JPEG blocks) are preferred while they fit the bus's budget, then motion JPEG, then
// uncompressed frames over the budget.
//
// The budget is what one camera may take of its bus. A USB 2 bus carries about 48 MB/s of
// isochronous traffic; the default gives each of two cameras on one bus half of that, so that the
// second camera's stream can still start. 1280 x 720 YUYV at 30 frames per second (55 MB/s) is over
// it, 640 x 480 (18 MB/s) within.
//
// Thread contract: a plain value; const calls on any thread.
class V4L2FormatChooser {
public:
    // A time per frame as V4L2 gives it: numerator / denominator seconds.
    struct Interval {
        uint32_t numerator { 1 };
        uint32_t denominator { 30 };
        double frameRate() const { return double(denominator) / double(numerator); }
        bool operator==(const Interval&) const = default;
    };
    // One pixel format at one size with the frame intervals the device offers for it.
    struct Offer {
        uint32_t fourCC { 0 };
        int width { 0 };
        int height { 0 };
        std::vector<Interval> intervals;
    };
    struct Wanted {
        int width { 0 };
        int height { 0 };
        double frameRate { 0 };
    };
    struct Choice {
        V4L2PixelFormat format { V4L2PixelFormat::yuyv };
        int width { 0 };
        int height { 0 };
        Interval interval;
        double frameRate() const { return interval.frameRate(); }
        bool operator==(const Choice&) const = default;
    };

    static constexpr double usb2CameraBudget = 24e6; // bytes per second

    explicit V4L2FormatChooser(double uncompressedBytesPerSecond = usb2CameraBudget);

    // Nothing when no offer is in a format we take (or every offer is empty).
    std::optional<Choice> choose(std::span<const Offer> offers, const Wanted& wanted) const;
    // What the device does at its best, for a device list: the largest size, at its fastest rate.
    static std::optional<Choice> best(std::span<const Offer> offers);

private:
    struct Rank;
    Rank rank(const Choice& candidate, const Wanted& wanted) const;

    double m_budget;
};

}
