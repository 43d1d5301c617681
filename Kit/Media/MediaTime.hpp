#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace kit {

// A rational time, value / timescale seconds, with flags for the non-numeric times (invalid,
// positive and negative infinity, indefinite). Arithmetic and comparison are exact across
// timescales; where a result cannot be held exactly it is rounded (half away from zero) and
// marked hasBeenRounded. A plain value: thread-safe to copy.
//
// Order: negative infinity < every numeric time < positive infinity < indefinite < invalid.
struct MediaTime {
    enum Flags : uint32_t {
        valid = 1,
        hasBeenRounded = 2,
        positiveInfinity = 4,
        negativeInfinity = 8,
        indefinite = 16,
    };

    // The largest timescale a sum or difference of two timescales is given.
    static constexpr int32_t maximumTimescale = 1'000'000'000;

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;

    static MediaTime make(int64_t value, int32_t timescale); // timescale <= 0 gives invalid
    static MediaTime invalid() { return {}; }
    static MediaTime zero() { return { 0, 1, valid }; }
    static MediaTime positiveInfinityTime() { return { 0, 0, valid | positiveInfinity }; }
    static MediaTime negativeInfinityTime() { return { 0, 0, valid | negativeInfinity }; }
    static MediaTime indefiniteTime() { return { 0, 0, valid | indefinite }; }
    // NaN gives invalid, the infinities give the infinite times.
    static MediaTime fromSeconds(double seconds, int32_t preferredTimescale);

    bool isValid() const { return flags & valid; }
    bool isNumeric() const { return (flags & (valid | positiveInfinity | negativeInfinity | indefinite)) == valid; }
    bool isPositiveInfinity() const { return isValid() && (flags & positiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & negativeInfinity); }
    bool isIndefinite() const { return isValid() && (flags & indefinite); }
    bool hasBeenRoundedFlag() const { return flags & hasBeenRounded; }

    // NaN for invalid and indefinite, ±infinity for the infinite times.
    double seconds() const;
    // The same time on another timescale. Non-numeric times come back unchanged; a timescale
    // <= 0 gives invalid; a value that no longer fits gives the infinity of its sign.
    MediaTime convertScale(int32_t newTimescale) const;

    // "1001/30000", "invalid", "+infinity", "-infinity", "indefinite".
    std::string description() const;

    bool operator==(const MediaTime& other) const { return (*this <=> other) == 0; }
    std::weak_ordering operator<=>(const MediaTime& other) const;

    // Exact on the common timescale (the least common multiple, at most maximumTimescale). A sum
    // too large for its timescale is moved to coarser ones, and to infinity when even one tick
    // per second overflows. Invalid with anything is invalid; +infinity and -infinity make
    // indefinite.
    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
};

}
