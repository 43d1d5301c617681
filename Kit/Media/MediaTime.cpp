/*
 * Implements MediaTime's construction, conversion, ordering and arithmetic with 128-bit
 * intermediates, so products of values and timescales cannot overflow mid-computation. Results
 * return to an int64 value through roundedQuotient. fromRational halves the timescale until the
 * value fits, and falls back to the infinity of the right sign. Comparison and arithmetic first
 * sort out non-numeric times, by rank or through combineSpecial, and then work on cross-multiplied
 * numerators.
 */
#include "Kit/Media/MediaTime.hpp"

#include <cmath>
#include <limits>
#include <numeric>

namespace kit {

namespace {

// Wide enough for value × timescale × timescale without overflow (2^63 · 2^31 · 2^31 < 2^127).
using Wide = __int128;

constexpr Wide int64Max = std::numeric_limits<int64_t>::max();
constexpr Wide int64Min = std::numeric_limits<int64_t>::min();

// Rounds half away from zero; denominator > 0.
Wide roundedQuotient(Wide numerator, Wide denominator)
{
    // Division truncates toward zero and the remainder takes the numerator's sign, so the
    // remainder's magnitude decides the rounding. For example, -7 / 2 gives -3 with remainder -1;
    // since 2·1 ≥ 2, the result is -4.
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    if (2 * remainder >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

bool fitsInt64(Wide v)
{
    return v >= int64Min && v <= int64Max;
}

// Ranks of the order: -inf < numeric < +inf < indefinite < invalid.
int orderRank(const MediaTime& t)
{
    // Validity is tested first, so an invalid time ranks 4 whatever other flags it carries.
    // Indefinite is tested before the infinities, so it wins when both are set.
    if (!t.isValid())
        return 4;
    if (t.flags & MediaTime::indefinite)
        return 3;
    if (t.flags & MediaTime::positiveInfinity)
        return 2;
    if (t.flags & MediaTime::negativeInfinity)
        return 0;
    return 1;
}

MediaTime infinityOfSign(bool negative)
{
    return negative ? MediaTime::negativeInfinityTime() : MediaTime::positiveInfinityTime();
}

// The rational numerator / denominator (denominator > 0) on the finest timescale at most
// `timescale` that holds it without overflow, or an infinity.
MediaTime fromRational(Wide numerator, Wide denominator, int32_t timescale, uint32_t inheritedFlags)
{
    // For example, 3/2 on timescale 1000 gives 3000 / 2 = 1500, exact. When a value overflows
    // int64, the timescale halves (1000, 500, 250, 125, 62, ...), trading precision for range.
    // Halving any positive timescale reaches 1, so the loop ends.
    for (;;) {
        Wide scaled = numerator * timescale;
        Wide value = roundedQuotient(scaled, denominator);
        if (fitsInt64(value)) {
            bool exact = scaled % denominator == 0;
            return { int64_t(value), timescale, MediaTime::valid | inheritedFlags | (exact ? 0u : uint32_t(MediaTime::hasBeenRounded)) };
        }
        if (timescale == 1)
            return infinityOfSign(numerator < 0);
        timescale /= 2;
    }
}

}

MediaTime MediaTime::make(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return invalid();
    return { value, timescale, valid };
}

MediaTime MediaTime::fromSeconds(double seconds, int32_t preferredTimescale)
{
    if (preferredTimescale <= 0 || std::isnan(seconds))
        return invalid();
    if (std::isinf(seconds))
        return infinityOfSign(seconds < 0);
    // Each failed attempt halves the timescale, as fromRational does. A magnitude below 2^63 fits
    // int64, whose maximum is 2^63 − 1.
    for (int32_t timescale = preferredTimescale;; timescale /= 2) {
        long double scaled = static_cast<long double>(seconds) * timescale;
        long double rounded = std::round(scaled);
        if (std::fabs(rounded) < 0x1p63L) {
            uint32_t roundedFlag = rounded == scaled ? 0u : uint32_t(hasBeenRounded);
            return { static_cast<int64_t>(rounded), timescale, valid | roundedFlag };
        }
        if (timescale == 1)
            return infinityOfSign(seconds < 0);
    }
}

double MediaTime::seconds() const
{
    // The infinities are tested before isNumeric, which is false for them as well.
    if (isPositiveInfinity())
        return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity())
        return -std::numeric_limits<double>::infinity();
    if (!isNumeric())
        return std::numeric_limits<double>::quiet_NaN();
    return double(value) / double(timescale);
}

MediaTime MediaTime::convertScale(int32_t newTimescale) const
{
    if (newTimescale <= 0)
        return invalid();
    // A non-numeric time, or the same timescale, returns unchanged, including any hasBeenRounded
    // flag.
    if (!isNumeric() || newTimescale == timescale)
        return *this;
    Wide scaled = Wide(value) * newTimescale;
    Wide converted = roundedQuotient(scaled, timescale);
    if (!fitsInt64(converted))
        return infinityOfSign(value < 0);
    // The flag carries over from the source and is also set when this conversion drops a fraction.
    // For example, 1/3 to timescale 2 gives 2 / 3, which rounds to 1, so the result is 1/2,
    // flagged.
    uint32_t rounded = (flags & hasBeenRounded) || scaled % timescale != 0 ? uint32_t(hasBeenRounded) : 0u;
    return { int64_t(converted), newTimescale, valid | rounded };
}

std::string MediaTime::description() const
{
    if (!isValid())
        return "invalid";
    if (isIndefinite())
        return "indefinite";
    if (isPositiveInfinity())
        return "+infinity";
    if (isNegativeInfinity())
        return "-infinity";
    return std::to_string(value) + "/" + std::to_string(timescale);
}

std::weak_ordering MediaTime::operator<=>(const MediaTime& other) const
{
    int rank = orderRank(*this);
    int otherRank = orderRank(other);
    // Different ranks, or two equal non-numeric ranks, compare by rank alone, so two invalid times
    // are equivalent.
    if (rank != otherRank || rank != 1)
        return rank <=> otherRank;
    // Cross-multiplying compares exactly. For example, 1/2 against 2/4 gives 1·4 = 2·2, equivalent
    // though the fields differ; that is why the ordering is weak and why == calls them equal.
    Wide left = Wide(value) * other.timescale;
    Wide right = Wide(other.value) * timescale;
    if (left < right)
        return std::weak_ordering::less;
    return left > right ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

namespace {

// a + sign · b when at least one side is not numeric.
MediaTime combineSpecial(const MediaTime& a, const MediaTime& b, int sign)
{
    // Invalid beats indefinite, which beats the infinities. For example, +inf − +inf gives left 1
    // and right −1, so indefinite; 5/1 − +inf gives left 0 and right −1, so −infinity.
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    if (a.isIndefinite() || b.isIndefinite())
        return MediaTime::indefiniteTime();
    // Direction of each side: +1, -1 for the infinities, 0 for a numeric time.
    auto direction = [](const MediaTime& t) { return t.isPositiveInfinity() ? 1 : t.isNegativeInfinity() ? -1 : 0; };
    int left = direction(a);
    int right = sign * direction(b);
    if (left != 0 && right != 0 && left != right)
        return MediaTime::indefiniteTime();
    return infinityOfSign((left != 0 ? left : right) < 0);
}

MediaTime combine(const MediaTime& a, const MediaTime& b, int sign)
{
    if (!a.isNumeric() || !b.isNumeric())
        return combineSpecial(a, b, sign);
    // A rounded input marks the result; fromRational adds the flag again if this sum itself is
    // rounded.
    uint32_t rounded = (a.flags | b.flags) & MediaTime::hasBeenRounded;
    // The denominator equals the timescale, so only an overflow can coarsen the result.
    if (a.timescale == b.timescale)
        return fromRational(Wide(a.value) + sign * Wide(b.value), a.timescale, a.timescale, rounded);
    // The lcm of two positive int32 values fits int64. For example, 1/30000 + 1/1000 has lcm 30000
    // and numerator 1·1000 + 1·30000 = 31000 over 30,000,000, which scales to exactly 31/30000. An
    // lcm above maximumTimescale makes the result rounded onto 1e9.
    Wide common = std::lcm(int64_t(a.timescale), int64_t(b.timescale));
    int32_t timescale = common > MediaTime::maximumTimescale ? MediaTime::maximumTimescale : int32_t(common);
    Wide numerator = Wide(a.value) * b.timescale + sign * Wide(b.value) * a.timescale;
    return fromRational(numerator, Wide(a.timescale) * b.timescale, timescale, rounded);
}

}

MediaTime MediaTime::operator+(const MediaTime& other) const
{
    return combine(*this, other, 1);
}

MediaTime MediaTime::operator-(const MediaTime& other) const
{
    return combine(*this, other, -1);
}

}
