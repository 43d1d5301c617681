/*
 * Tests MediaTime, a rational time of value over timescale with flags. The tests cover making a
 * time and reading seconds, exact ordering across timescales with infinities, indefinite and
 * invalid times ranked after numbers, and addition and subtraction on the common timescale with
 * overflow handling. They also cover rescaling with half-away-from-zero rounding and conversion
 * from seconds. Results are checked field by field, because == only tests equivalence.
 */
#include "Kit/Media/MediaTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace kit {
// PrintTo lives in namespace kit so that GoogleTest finds it by argument-dependent lookup and
// prints failing times with their description and flags.
void PrintTo(const MediaTime& time, std::ostream* out)
{
    *out << time.description() << " flags " << time.flags;
}
}

using kit::MediaTime;

namespace {

// Used to push cross products, sums and rescaled values past the int64 range.
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();

MediaTime t(int64_t value, int32_t timescale)
{
    return MediaTime::make(value, timescale);
}

// Same value, timescale and flags: == only says the times are equivalent.
void expectIdentical(const MediaTime& actual, const MediaTime& expected)
{
    EXPECT_EQ(actual.value, expected.value) << actual.description();
    EXPECT_EQ(actual.timescale, expected.timescale) << actual.description();
    EXPECT_EQ(actual.flags, expected.flags) << actual.description();
}

}

TEST(MediaTime, MakeAndSeconds)
{
    expectIdentical(t(1001, 30000), { 1001, 30000, MediaTime::valid });
    EXPECT_DOUBLE_EQ(t(1001, 30000).seconds(), 1001.0 / 30000);
    // A zero or negative timescale makes the time invalid, and its seconds are NaN rather than a
    // division result.
    for (int32_t timescale : { 0, -1 }) {
        EXPECT_FALSE(t(5, timescale).isValid());
        EXPECT_TRUE(std::isnan(t(5, timescale).seconds()));
    }
    EXPECT_FALSE(MediaTime::invalid().isNumeric());
    EXPECT_TRUE(MediaTime::zero().isNumeric());
    EXPECT_FALSE(MediaTime::positiveInfinityTime().isNumeric());
    EXPECT_EQ(MediaTime::positiveInfinityTime().seconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(MediaTime::negativeInfinityTime().seconds(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(MediaTime::indefiniteTime().seconds()));
}

TEST(MediaTime, ComparesExactlyAcrossTimescalesAndOrdersSpecialTimes)
{
    struct Case {
        MediaTime a, b;
        std::weak_ordering expected;
    };
    auto less = std::weak_ordering::less;
    auto equal = std::weak_ordering::equivalent;
    auto greater = std::weak_ordering::greater;
    const MediaTime posInf = MediaTime::positiveInfinityTime(), negInf = MediaTime::negativeInfinityTime();
    const MediaTime indefinite = MediaTime::indefiniteTime(), invalid = MediaTime::invalid();
    // Taken together the rows give the order negative infinity < numbers < positive infinity <
    // indefinite < invalid; two invalid times are equivalent whatever their value, and the
    // hasBeenRounded flag does not affect comparison.
    const Case cases[] = {
        { t(1, 2), t(2, 4), equal },
        { t(1001, 30000), t(1, 30), greater },         // 1001/30000 > 1000/30000
        { t(-1, 3), t(-333333, 1000000), less },        // -0.3333.. < -0.333333
        { t(int64Max, 1), t(int64Max, 2), greater },    // no overflow in the cross product
        { t(int64Max, 1000000000), t(int64Max - 1, 1000000000), greater },
        { t(int64Max, 1), posInf, less },
        { negInf, t(-int64Max, 1), less },
        { posInf, indefinite, less },
        { indefinite, invalid, less },
        { invalid, MediaTime::make(3, 0), equal },
        { invalid, posInf, greater },
        { MediaTime { 1, 2, MediaTime::valid | MediaTime::hasBeenRounded }, t(1, 2), equal },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.description() + " vs " + c.b.description());
        EXPECT_EQ(c.a <=> c.b, c.expected);
        // Swapping the operands must reverse the ordering; 0 <=> x gives the reverse of x.
        EXPECT_EQ(c.b <=> c.a, 0 <=> (c.a <=> c.b));
        // == has to agree with <=>, so values such as 1/2 and 2/4 compare equal.
        EXPECT_EQ(c.a == c.b, c.expected == equal);
        EXPECT_EQ(c.a < c.b, c.expected == less);
    }
}

TEST(MediaTime, AddsAndSubtractsOnTheCommonTimescale)
{
    struct Case {
        const char* name;
        MediaTime a, b;
        MediaTime sum, difference;
    };
    constexpr uint32_t valid = MediaTime::valid, rounded = MediaTime::valid | MediaTime::hasBeenRounded;
    const MediaTime posInf = MediaTime::positiveInfinityTime(), negInf = MediaTime::negativeInfinityTime();
    const MediaTime indefinite = MediaTime::indefiniteTime(), invalid = MediaTime::invalid();
    // For example, 1/600 + 1/44100: the lcm is 88200, giving 147/88200 + 2/88200 = 149/88200. For
    // the video frame and audio row, the lcm of 30000 and 48000 is 240000, and 8008 + 5120 =
    // 13128. When the lcm of 1e9 and 999999999 exceeds int32, the result stays at 1e9 and
    // 1/999999999 rounds to 1 tick. int64Max/2 + int64Max/2 is exactly int64Max/1. The subtraction
    // rows show that posInf − negInf is posInf and negInf − negInf is indefinite.
    const Case cases[] = {
        { "same timescale", t(3, 30), t(1, 30), { 4, 30, valid }, { 2, 30, valid } },
        { "least common multiple", t(1, 600), t(1, 44100), { 149, 88200, valid }, { 145, 88200, valid } },
        { "video frame plus audio", t(1001, 30000), t(1024, 48000), { 13128, 240000, valid }, { 2888, 240000, valid } },
        { "multiple above the maximum is rounded", t(1, 1000000000), t(1, 999999999),
            { 2, 1000000000, rounded }, { 0, 1000000000, rounded } },
        { "overflow moves to a coarser timescale", t(int64Max, 2), t(int64Max, 2),
            { int64Max, 1, valid }, { 0, 2, valid } },
        { "overflow even at one tick per second", t(int64Max, 1), t(1, 1), posInf, { int64Max - 1, 1, valid } },
        { "negative overflow", t(-int64Max, 1), t(2, 1), { -int64Max + 2, 1, valid }, negInf },
        { "rounded operand stays rounded", MediaTime { 1, 3, rounded }, t(1, 3), { 2, 3, rounded }, { 0, 3, rounded } },
        { "infinity and a number", posInf, t(5, 1), posInf, posInf },
        { "number and infinity", t(5, 1), posInf, posInf, negInf },
        { "opposite infinities", posInf, negInf, indefinite, posInf },
        { "equal infinities", negInf, negInf, negInf, indefinite },
        { "indefinite", indefinite, t(1, 1), indefinite, indefinite },
        { "invalid wins", invalid, indefinite, invalid, invalid },
        { "zero timescale is invalid", t(1, 0), t(1, 1), invalid, invalid },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Identical rather than equal, so a wrong timescale or a missing rounded flag fails even
        // when the value is equivalent.
        expectIdentical(c.a + c.b, c.sum);
        expectIdentical(c.a - c.b, c.difference);
    }
}

TEST(MediaTime, ConvertScaleRoundsHalfAwayFromZero)
{
    constexpr uint32_t valid = MediaTime::valid, rounded = MediaTime::valid | MediaTime::hasBeenRounded;
    struct Case {
        MediaTime time;
        int32_t timescale;
        MediaTime expected;
    };
    // For example, 1001/30000 at timescale 600 is 1001 × 600 ÷ 30000 = 20.02, giving 20 with the
    // rounded flag. int64Max seconds at timescale 2 no longer fits, so the result is positive
    // infinity.
    const Case cases[] = {
        { t(1, 30), 600, { 20, 600, valid } },
        { t(1001, 30000), 600, { 20, 600, rounded } },  // 20.02
        { t(2, 4), 2, { 1, 2, valid } },
        { t(1, 4), 1, { 0, 1, rounded } },              // 0.25
        { t(3, 4), 2, { 2, 2, rounded } },              // 1.5 rounds up
        { t(-3, 4), 2, { -2, 2, rounded } },            // -1.5 rounds away from zero
        { t(int64Max, 1), 2, MediaTime::positiveInfinityTime() },
        { t(7, 1), 0, MediaTime::invalid() },
        { MediaTime::negativeInfinityTime(), 600, MediaTime::negativeInfinityTime() },
        { MediaTime::invalid(), 600, MediaTime::invalid() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.description() + " to " + std::to_string(c.timescale));
        expectIdentical(c.time.convertScale(c.timescale), c.expected);
    }
}

TEST(MediaTime, FromSeconds)
{
    constexpr uint32_t valid = MediaTime::valid, rounded = MediaTime::valid | MediaTime::hasBeenRounded;
    expectIdentical(MediaTime::fromSeconds(1.5, 600), { 900, 600, valid });
    expectIdentical(MediaTime::fromSeconds(-0.25, 600), { -150, 600, valid });
    expectIdentical(MediaTime::fromSeconds(1.0 / 3, 1000), { 333, 1000, rounded });
    // 1e12 s at 1e9 ticks is 1e21 ticks, beyond int64. At timescale 7812500 (1e9 ÷ 128) it is
    // 7.8125e18, which fits exactly, so no rounded flag is set.
    expectIdentical(MediaTime::fromSeconds(1e12, 1000000000), { 7'812'500'000'000'000'000, 7812500, valid });
    // A value too large for any tick count becomes positive infinity rather than invalid.
    expectIdentical(MediaTime::fromSeconds(1e300, 600), MediaTime::positiveInfinityTime());
    expectIdentical(MediaTime::fromSeconds(-std::numeric_limits<double>::infinity(), 600), MediaTime::negativeInfinityTime());
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(MediaTime::fromSeconds(1, 0).isValid());
}
