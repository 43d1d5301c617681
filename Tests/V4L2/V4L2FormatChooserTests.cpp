/*
 * Tests V4L2FormatChooser, which picks a pixel format, size and frame interval from the modes a
 * camera offers, for a wanted size and rate under a bandwidth budget. The table pins the ranking:
 * size first unless that means under half the wanted rate, then rate, then format. Uncompressed is
 * preferred within the budget, NV12 over YUYV, MJPEG when over the budget. Unknown formats and
 * malformed offers are skipped. best picks the largest size at its fastest rate.
 */
#include "Kit/Capture/V4L2/V4L2FormatChooser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using kit::V4L2FormatChooser;
using kit::V4L2PixelFormat;
using Offer = V4L2FormatChooser::Offer;
using Choice = V4L2FormatChooser::Choice;
using Interval = V4L2FormatChooser::Interval;

constexpr uint32_t yuyv = kit::v4l2FourCC(V4L2PixelFormat::yuyv);
constexpr uint32_t nv12 = kit::v4l2FourCC(V4L2PixelFormat::nv12);
constexpr uint32_t mjpg = kit::v4l2FourCC(V4L2PixelFormat::mjpeg);
// Built from its four characters; the chooser is expected to pass this format over.
constexpr uint32_t h264 = kit::v4l2FourCC('H', '2', '6', '4');

// An interval is seconds per frame as a fraction, so fps(30) is 1/30 s and { 1001, 30000 } is
// about 29.97 frames a second.
Interval fps(uint32_t rate) { return { 1, rate }; }

// What a common USB 2 webcam offers: YUYV fast only at small sizes, MJPEG fast everywhere.
const std::vector<Offer> usb2Webcam {
    { yuyv, 640, 480, { fps(30), fps(15) } },
    { yuyv, 1280, 720, { fps(10), fps(5) } },
    { yuyv, 1920, 1080, { fps(5) } },
    { mjpg, 640, 480, { fps(30) } },
    { mjpg, 1280, 720, { fps(30), fps(60) } },
    { mjpg, 1920, 1080, { fps(30) } },
};

TEST(V4L2FormatChooserTest, ChoosesTheWantedModeOrTheNearest)
{
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        V4L2FormatChooser::Wanted wanted;
        double budget;
        std::optional<Choice> expected;
    };
    // For scale, 1080p YUYV at 30 fps is 1920·1080·2·30 ≈ 124.4 million bytes a second and 640x480
    // is about 18.4 million. The cases expect the USB 2 budget to refuse the first and allow the
    // second, and 200e6 to allow both.
    const double budget = V4L2FormatChooser::usb2CameraBudget;
    // Worked picks for a wanted 1920x1080 at 30: 2560x1440 over 3840x2160 and 1280x720; 2048x1536
    // over 1600x1200, whose width falls short of 1920; 50 fps over 60 and 15; 24 when all rates
    // are slower; 1080p at 20 over 720p at 30, but 720p at 30 over 1080p at 5. Zero sizes, empty
    // rate lists and zero numerators or denominators make an offer unusable.
    const Case cases[] {
        { "exact size and rate, uncompressed over the budget: MJPEG", usb2Webcam, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(30) } },
        { "exact, uncompressed within the budget: YUYV", usb2Webcam, { 640, 480, 30 }, budget, Choice { V4L2PixelFormat::yuyv, 640, 480, fps(30) } },
        { "a bus of USB 3 budget takes 1080p YUYV", { { yuyv, 1920, 1080, { fps(30) } }, { mjpg, 1920, 1080, { fps(30) } } }, { 1920, 1080, 30 }, 200e6, Choice { V4L2PixelFormat::yuyv, 1920, 1080, fps(30) } },
        { "NV12 before YUYV: fewer bytes for the same picture", { { yuyv, 640, 480, { fps(30) } }, { nv12, 640, 480, { fps(30) } } }, { 640, 480, 30 }, budget, Choice { V4L2PixelFormat::nv12, 640, 480, fps(30) } },
        { "uncompressed over the budget is still taken when it is all there is", { { yuyv, 1920, 1080, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::yuyv, 1920, 1080, fps(30) } },
        { "the exact rate among faster and slower ones", usb2Webcam, { 1280, 720, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1280, 720, fps(30) } },
        { "29.97 counts as 30, but 30 itself wins", { { mjpg, 1280, 720, { { 1001, 30000 }, fps(30) } } }, { 1280, 720, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1280, 720, fps(30) } },
        { "the smallest larger size of the same aspect", { { mjpg, 3840, 2160, { fps(30) } }, { mjpg, 2560, 1440, { fps(30) } }, { mjpg, 1280, 720, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 2560, 1440, fps(30) } },
        { "the same aspect before a larger one of another", { { mjpg, 2592, 1944, { fps(30) } }, { mjpg, 1280, 720, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1280, 720, fps(30) } },
        { "the largest smaller size when nothing is large enough", { { mjpg, 640, 360, { fps(30) } }, { mjpg, 1280, 720, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1280, 720, fps(30) } },
        { "a 4:3 camera for a 16:9 frame: the smallest that covers it", { { yuyv, 640, 480, { fps(30) } }, { mjpg, 1600, 1200, { fps(30) } }, { mjpg, 2048, 1536, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 2048, 1536, fps(30) } },
        { "the size before the rate", { { mjpg, 1920, 1080, { fps(20) } }, { mjpg, 1280, 720, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(20) } },
        { "but not at under half the rate", { { yuyv, 1920, 1080, { fps(5) } }, { yuyv, 1280, 720, { fps(30) } } }, { 1920, 1080, 30 }, 200e6, Choice { V4L2PixelFormat::yuyv, 1280, 720, fps(30) } },
        { "the nearest faster rate", { { mjpg, 1920, 1080, { fps(60), fps(50), fps(15) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(50) } },
        { "the fastest rate when all are slower", { { mjpg, 1920, 1080, { fps(15), fps(24), fps(10) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(24) } },
        { "a rate fast enough in MJPEG beats YUYV too slow at the same size", usb2Webcam, { 1920, 1080, 30 }, 200e6, Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(30) } },
        { "formats we do not take are passed over", { { h264, 1920, 1080, { fps(30) } }, { yuyv, 640, 480, { fps(30) } } }, { 1920, 1080, 30 }, budget, Choice { V4L2PixelFormat::yuyv, 640, 480, fps(30) } },
        { "nothing we take", { { h264, 1920, 1080, { fps(30) } } }, { 1920, 1080, 30 }, budget, std::nullopt },
        { "empty and broken offers", { { yuyv, 0, 480, { fps(30) } }, { yuyv, 640, 480, {} }, { yuyv, 640, 480, { { 0, 30 }, { 1, 0 } } } }, { 640, 480, 30 }, budget, std::nullopt },
        { "no offers", {}, { 640, 480, 30 }, budget, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chooser per case, built with that case's budget; nullopt means no offer was
        // usable.
        EXPECT_EQ(V4L2FormatChooser(c.budget).choose(c.offers, c.wanted), c.expected);
    }
}

TEST(V4L2FormatChooserTest, BestIsTheLargestSizeAtItsFastestRate)
{
    // Both formats offer 1080p, but MJPEG reaches 30 fps there while YUYV reaches only 5, so MJPEG
    // wins.
    EXPECT_EQ(V4L2FormatChooser::best(usb2Webcam), (Choice { V4L2PixelFormat::mjpeg, 1920, 1080, fps(30) }));
    const std::vector<Offer> onlyH264 { { h264, 3840, 2160, { fps(30) } } };
    // With no format the chooser takes, there is no best.
    EXPECT_EQ(V4L2FormatChooser::best(onlyH264), std::nullopt);
}

}
