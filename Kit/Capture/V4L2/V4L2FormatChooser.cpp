/*
 * Picks a camera mode by scoring every usable format, size and interval in the offers. Each
 * candidate gets a Rank whose fields compare in order, and choose keeps the lowest-ranked
 * candidate. best ignores what was wanted and keeps the largest area, then the fastest rate.
 * Neither keeps state between calls.
 */
#include "Kit/Capture/V4L2/V4L2FormatChooser.hpp"

#include <cmath>
#include <cstdlib>
#include <tuple>

namespace kit {

namespace {

// 1920 x 1088 counts as 16:9; 4:3 does not.
constexpr double aspectTolerance = 0.01;
// 30000/1001 frames per second count as 30.
constexpr double rateTolerance = 0.005;

// Every (format, size, interval) the offers hold in a format we take, discarding nonsense.
template<typename Visit>
void forEachCandidate(std::span<const V4L2FormatChooser::Offer> offers, Visit visit)
{
    for (const auto& offer : offers) {
        auto format = v4l2PixelFormat(offer.fourCC);
        // Skipping zero numerators and denominators here keeps frameRate from dividing by zero
        // later.
        if (!format || offer.width <= 0 || offer.height <= 0)
            continue;
        for (const auto& interval : offer.intervals) {
            if (interval.numerator > 0 && interval.denominator > 0)
                visit(V4L2FormatChooser::Choice { *format, offer.width, offer.height, interval });
        }
    }
}

}

// Smaller is better, compared member by member.
struct V4L2FormatChooser::Rank {
    // Fields are listed in comparison order; for the flags, false sorts before true, so not having
    // the fault ranks better.
    bool tooSlow, otherAspect, tooSmall, slower;
    double sizeDistance, rateDistance;
    int formatPreference;
    double bytesPerSecond;

    auto tie() const { return std::tie(tooSlow, otherAspect, tooSmall, slower, sizeDistance, rateDistance, formatPreference, bytesPerSecond); }
    bool operator<(const Rank& other) const { return tie() < other.tie(); }
};

V4L2FormatChooser::V4L2FormatChooser(double uncompressedBytesPerSecond)
    : m_budget(uncompressedBytesPerSecond)
{
}

V4L2FormatChooser::Rank V4L2FormatChooser::rank(const Choice& candidate, const Wanted& wanted) const
{
    const double area = double(candidate.width) * candidate.height;
    const double rate = candidate.frameRate();
    // Aspect is compared by cross-multiplying. Example: wanted 1280x720 against 1920x1088 gives
    // 1392640 and 1382400, which differ by less than 1 % and so match; against 640x480 they differ
    // by a quarter.
    const double wantedWide = double(wanted.width) * candidate.height, candidateWide = double(candidate.width) * wanted.height;

    Rank rank {};
    // Example: with 30 wanted, any rate under 15 is too slow.
    rank.tooSlow = rate < wanted.frameRate / 2;
    rank.otherAspect = std::abs(candidateWide - wantedWide) > aspectTolerance * wantedWide;
    rank.tooSmall = candidate.width < wanted.width || candidate.height < wanted.height;
    // Example: with 30 wanted, the cutoff is 29.85, so 29.97 is not slower.
    rank.slower = rate < wanted.frameRate * (1 - rateTolerance);
    // Negating the area makes the largest of the too-small sizes win, and the smallest of the
    // big-enough ones.
    rank.sizeDistance = rank.tooSmall ? -area : area;
    // Likewise the fastest rate below the wanted one wins, or the one nearest above it.
    rank.rateDistance = rank.slower ? -rate : std::abs(rate - wanted.frameRate);
    auto bytesPerPixel = v4l2BytesPerPixel(candidate.format);
    rank.bytesPerSecond = bytesPerPixel ? *bytesPerPixel * area * rate : 0;
    // Example: a format with 2 bytes per pixel at 640x480 and 30 fps needs 18.4e6 B/s, within the
    // default 24e6, so it gets 0; at 1280x720 it needs 55.3e6 and gets 2. A format with no
    // bytes-per-pixel value gets 1.
    rank.formatPreference = !bytesPerPixel ? 1 : rank.bytesPerSecond <= m_budget ? 0 : 2;
    return rank;
}

std::optional<V4L2FormatChooser::Choice> V4L2FormatChooser::choose(std::span<const Offer> offers, const Wanted& wanted) const
{
    std::optional<Choice> chosen;
    std::optional<Rank> chosenRank;
    forEachCandidate(offers, [&](const Choice& candidate) {
        Rank candidateRank = rank(candidate, wanted);
        // Strict less-than keeps the earlier candidate on a tie, so offer order breaks ties.
        if (!chosenRank || candidateRank < *chosenRank) {
            chosen = candidate;
            chosenRank = candidateRank;
        }
    });
    return chosen;
}

std::optional<V4L2FormatChooser::Choice> V4L2FormatChooser::best(std::span<const Offer> offers)
{
    std::optional<Choice> chosen;
    // The area is taken in 64 bits; strict less-than again keeps the first of equal candidates.
    auto key = [](const Choice& choice) { return std::make_tuple(int64_t(choice.width) * choice.height, choice.frameRate()); };
    forEachCandidate(offers, [&](const Choice& candidate) {
        if (!chosen || key(*chosen) < key(candidate))
            chosen = candidate;
    });
    return chosen;
}

}
