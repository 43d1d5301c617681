#include "Classes/Capture/PiPVideoMixer.hpp"

#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/ComputeLibrary.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"
#include "Resources/Shaders/MixerParameters.hpp"
#include "Resources/Shaders/ReporterMixerKernel.hpp"
#include "Resources/Shaders/ShaderLibrary.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t bgra(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | 0xFF000000u; }
constexpr uint32_t red = bgra(255, 0, 0), green = bgra(0, 255, 0), blue = bgra(0, 0, 255);
constexpr uint32_t yellow = bgra(255, 255, 0), cyan = bgra(0, 255, 255);

// A frame filled by a function of the pixel position.
template<typename Fill>
std::shared_ptr<kit::PixelBuffer> makeFrame(int width, int height, Fill fill, kit::FourCharCode format = kit::PixelFormat::bgra)
{
    auto buffer = kit::PixelBuffer::create(format, width, height);
    buffer->lockBaseAddress();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow());
        for (int x = 0; x < width; ++x)
            row[x] = fill(x, y);
    }
    buffer->unlockBaseAddress();
    return buffer;
}

// The full-screen camera's picture: every pixel different, so a misplaced copy shows.
uint32_t fullScreenPattern(int x, int y) { return bgra(uint8_t(x), uint8_t(y), uint8_t(x / 256 + 4 * (y / 256))); }

uint32_t pixelAt(const std::shared_ptr<kit::PixelBuffer>& buffer, int x, int y)
{
    buffer->lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly); // waits for the compute pass
    auto value = reinterpret_cast<const uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow())[x];
    buffer->unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
    return value;
}

std::shared_ptr<const kit::FormatDescription> formatOf(const std::shared_ptr<kit::PixelBuffer>& buffer)
{
    return kit::FormatDescription::createForImageBuffer(*buffer);
}

class PiPVideoMixerTest : public ::testing::Test {
protected:
    void SetUp() override { ShaderLibrary::registerKernels(); }
    void TearDown() override
    {
        kit::ComputeDevice::setSystemDefaultAvailable(true);
        ShaderLibrary::registerKernels();
    }

    // One frame composed onto the full-screen pattern at 1080 × 1920, by a mixer of its own.
    static std::shared_ptr<kit::PixelBuffer> composeOntoFullScreen(const std::shared_ptr<kit::PixelBuffer>& pip, kit::Rect pipFrame)
    {
        PiPVideoMixer mixer;
        auto full = makeFrame(1080, 1920, fullScreenPattern);
        mixer.prepare(formatOf(full), 3);
        mixer.setPipFrame(pipFrame);
        return mixer.compose(full, pip);
    }

    kit::testing::ConsoleCapture console;
};

// Stands in for the real kernel to see what the mixer dispatches.
struct DispatchSpy {
    std::mutex mutex;
    MixerParameters parameters;
    uint32_t maxX = 0, maxY = 0;
    size_t regions = 0;

    void install()
    {
        kit::ComputeLibrary::registerDefaultKernel({ ReporterMixerKernel::name, [this](const kit::KernelArguments& arguments, const kit::ThreadRegion& region) {
                                                        std::lock_guard lock(mutex);
                                                        arguments.read(0, parameters);
                                                        maxX = std::max(maxX, region.xEnd);
                                                        maxY = std::max(maxY, region.yEnd);
                                                        ++regions;
                                                    },
            { 2 } });
    }
};

}

// No program registers the mixer's kernel before making a mixer: it is in the default library from
// the start, so a program that never thought of it still gets composed frames.
TEST(PiPVideoMixerKernel, IsInTheDefaultLibraryWithoutAnyRegistration)
{
    kit::testing::ConsoleCapture console;
    auto library = kit::ComputeLibrary::makeDefault();
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->newFunction(ReporterMixerKernel::name));

    PiPVideoMixer mixer;
    auto frame = makeFrame(64, 48, fullScreenPattern);
    mixer.prepare(formatOf(frame), 3);
    EXPECT_TRUE(mixer.compose(frame, frame));
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(PiPVideoMixerTest, ComposeBeforePrepareGivesNothingAndSaysNothing)
{
    PiPVideoMixer mixer;
    auto frame = makeFrame(64, 64, fullScreenPattern);
    EXPECT_EQ(mixer.compose(frame, frame), nullptr);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(PiPVideoMixerTest, ParametersAndThreadgroupsFollowTheFrames)
{
    struct Case {
        const char* name;
        kit::Rect pipFrame;
        MixerParameters::Float2 position, size;
    };
    const Case cases[] = {
        { "hidden window", kit::Rect::zero(), { 0, 0 }, { 0, 0 } },
        { "window in the middle", kit::Rect::make(0.5, 0.25, 0.3, 0.2), { 540, 480 }, { 324, 384 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchSpy spy;
        spy.install();
        PiPVideoMixer mixer;
        auto full = makeFrame(1080, 1920, fullScreenPattern);
        mixer.prepare(formatOf(full), 3);
        mixer.setPipFrame(c.pipFrame);
        auto output = mixer.compose(full, makeFrame(1080, 1920, fullScreenPattern));
        ASSERT_NE(output, nullptr);
        output->waitForPendingWork();
        std::lock_guard lock(spy.mutex);
        EXPECT_EQ(spy.parameters.pipPosition.x, c.position.x);
        EXPECT_EQ(spy.parameters.pipPosition.y, c.position.y);
        EXPECT_EQ(spy.parameters.pipSize.x, c.size.x);
        EXPECT_EQ(spy.parameters.pipSize.y, c.size.y);
        // Threadgroups of 32 × 32: a grid of 34 × 60 groups, 1088 × 1920 threads.
        EXPECT_EQ(spy.maxX, 1088u);
        EXPECT_EQ(spy.maxY, 1920u);
        EXPECT_EQ(spy.regions, 60u);
    }
}

TEST_F(PiPVideoMixerTest, PrepareFillsThePoolAndCarriesTheColourDescription)
{
    PiPVideoMixer mixer;
    auto full = makeFrame(1080, 1920, fullScreenPattern);
    kit::Attachments colour { { kit::AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { kit::AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { kit::AttachmentKey::transferFunction, "ITU_R_709_2" }, { "Other", "x" } };
    mixer.prepare(kit::FormatDescription::createVideo(kit::PixelFormat::lossyBGRA, 1080, 1920, colour), 3);

    ASSERT_TRUE(mixer.isPrepared());
    auto& pool = mixer.outputPixelBufferPool();
    EXPECT_EQ(pool->idleBufferCount(), 3u);
    EXPECT_EQ(pool->outstandingBufferCount(), 0u);
    auto format = mixer.outputFormatDescription();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->mediaSubType(), kit::PixelFormat::lossyBGRA);
    EXPECT_EQ(format->dimensions(), (kit::VideoDimensions { 1080, 1920 }));
    colour.erase("Other");
    EXPECT_EQ(format->extensions(), colour);

    // Without primaries the matrix and transfer function are not carried either.
    mixer.prepare(kit::FormatDescription::createVideo(kit::PixelFormat::bgra, 1080, 1920, { { kit::AttachmentKey::yCbCrMatrix, "ITU_R_709_2" } }), 3);
    ASSERT_TRUE(mixer.isPrepared());
    EXPECT_TRUE(mixer.outputFormatDescription()->extensions().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(PiPVideoMixerTest, FailuresLeaveNoFrameAndSayWhy)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;                 // before the mixer is made
        std::function<void(PiPVideoMixer&)> afterMade; // before prepare
        kit::FourCharCode inputFormat;
        bool prepared;
        Lines lines; // printed by creation and one compose
    };
    const Case cases[] = {
        { "unsupported input format", [] { }, [](PiPVideoMixer&) { }, kit::fourCharCode("420v"), false, {} },
        { "no device", [] { kit::ComputeDevice::setSystemDefaultAvailable(false); }, [](PiPVideoMixer&) { }, kit::PixelFormat::bgra, false, {} },
        { "no texture cache", [] { }, [](PiPVideoMixer& m) { m.metalDevice()->setTextureCacheCreationFails(true); }, kit::PixelFormat::bgra, true, { "No texture cache" } },
        { "no kernel in the library", [] { kit::ComputeLibrary::unregisterDefaultKernel(ReporterMixerKernel::name); }, [](PiPVideoMixer&) { }, kit::PixelFormat::bgra, true, { "Failed to create Metal command encoder" } },
        { "kernel that does not build", [] { kit::ComputeLibrary::registerDefaultKernel({ ReporterMixerKernel::name, {}, { 2 } }); }, [](PiPVideoMixer&) { }, kit::PixelFormat::bgra, true,
            { "Could not create compute pipeline state: Function reporterMixer has no body", "Failed to create Metal command encoder" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        console.clear();
        c.arrange();
        PiPVideoMixer mixer;
        c.afterMade(mixer);
        auto full = makeFrame(64, 48, fullScreenPattern);
        mixer.prepare(kit::FormatDescription::createVideo(c.inputFormat, 64, 48), 3);
        EXPECT_EQ(mixer.isPrepared(), c.prepared);
        // A mixer left unprepared is asked again on every frame and still gives nothing.
        for (int frame = 0; frame < 2; ++frame) {
            if (!mixer.isPrepared())
                mixer.prepare(kit::FormatDescription::createVideo(c.inputFormat, 64, 48), 3);
        }
        EXPECT_EQ(mixer.compose(full, full), nullptr);
        EXPECT_EQ(console.lines(), c.lines);
    }
}

TEST_F(PiPVideoMixerTest, ATextureFailureGivesTheOutputBufferBack)
{
    PiPVideoMixer mixer;
    // A texture that cannot be made for the PiP buffer fails after the output buffer was taken.
    auto full = makeFrame(64, 48, fullScreenPattern);
    mixer.prepare(formatOf(full), 3);
    EXPECT_EQ(mixer.compose(full, nullptr), nullptr);
    EXPECT_EQ(console.lines(), (Lines { "Video mixer failed to create preview texture" }));
    EXPECT_EQ(mixer.outputPixelBufferPool()->outstandingBufferCount(), 0u);
}

TEST_F(PiPVideoMixerTest, PipPictureLandsInTheRectangleAspectFilled)
{
    // A portrait PiP frame in a wider window is cropped top and bottom: of 1920 rows only 320 to
    // 1600 show. Outside them the frame is red (top) or blue (bottom); inside, the left half is
    // yellow and the right half cyan, so a wrong crop or a mirrored picture shows.
    auto pip = makeFrame(1080, 1920, [](int x, int y) { return y < 320 ? red : y >= 1600 ? blue : x < 540 ? yellow : cyan; });
    auto output = composeOntoFullScreen(pip, kit::Rect::make(0.5, 0.25, 0.3, 0.2));
    ASSERT_NE(output, nullptr);

    // The rectangle is exactly [540, 864) × [480, 864).
    for (auto [x, y] : { std::pair { 539, 600 }, { 864, 600 }, { 700, 479 }, { 700, 864 }, { 0, 0 }, { 1079, 1919 } })
        EXPECT_EQ(pixelAt(output, x, y), fullScreenPattern(x, y)) << x << "," << y;
    for (int y = 480; y < 864; ++y) {
        for (int x = 540; x < 864; ++x) {
            uint32_t expected = x < 701 ? yellow : x > 702 ? cyan : pixelAt(output, x, y);
            ASSERT_EQ(pixelAt(output, x, y), expected) << x << "," << y;
        }
    }
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(PiPVideoMixerTest, LandscapePipFrameIsCroppedLeftAndRight)
{
    // 640 × 480 into a 324 × 384 window: scaled by 0.8 to 512 × 384, so 94 columns fall off each
    // side (source columns below 117.5 and from 522.5 on).
    auto pip = makeFrame(640, 480, [](int x, int y) { return x < 117 ? red : x >= 523 ? blue : y < 240 ? yellow : cyan; });
    // The size is scaled by the PiP frame's own dimensions: 0.50625 × 640 = 324, 0.8 × 480 = 384.
    auto output = composeOntoFullScreen(pip, kit::Rect::make(0.5, 0.25, 0.50625, 0.8));
    ASSERT_NE(output, nullptr);
    for (int y = 480; y < 864; ++y) {
        for (int x = 541; x < 863; ++x) {
            uint32_t p = pixelAt(output, x, y);
            ASSERT_NE(p, red) << x << "," << y;
            ASSERT_NE(p, blue) << x << "," << y;
            if (y < 670) {
                ASSERT_EQ(p, yellow) << x << "," << y;
            }
            if (y > 673) {
                ASSERT_EQ(p, cyan) << x << "," << y;
            }
        }
    }
}

TEST_F(PiPVideoMixerTest, HostileRectanglesStayInsideTheTextures)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        kit::Rect pipFrame;
        bool fullFrameUntouched; // nothing of the PiP shows
    };
    const Case cases[] = {
        { "negative origin", kit::Rect::make(-0.1, -0.1, 1.0, 0.5), false },
        { "past the bottom right", kit::Rect::make(0.9, 0.95, 0.5, 0.5), false },
        { "far outside", kit::Rect::make(5, -7, 0.3, 0.2), true },
        { "zero size", kit::Rect::make(0.2, 0.2, 0, 0), true },
        { "negative size", kit::Rect::make(0.5, 0.5, -0.3, -0.2), true },
        { "not a number", kit::Rect::make(nan, 0.2, 0.3, nan), true },
        { "infinite", kit::Rect::make(0.1, -inf, inf, 0.3), true },
        { "huge", kit::Rect::make(-1e30, -1e30, 1e31, 1e31), false },
        { "whole frame", kit::Rect::make(0, 0, 1, 1), false },
    };
    // PiP frames of one pixel, and of rows without padding, where a read past the last pixel
    // would leave the buffer.
    auto full = makeFrame(200, 120, fullScreenPattern);
    PiPVideoMixer mixer;
    mixer.prepare(formatOf(full), 3);
    for (auto [pipWidth, pipHeight] : { std::pair { 90, 160 }, { 1, 1 }, { 16, 2 } }) {
        auto pip = makeFrame(pipWidth, pipHeight, [](int, int) { return green; });
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with a PiP frame of " + std::to_string(pipWidth) + " x " + std::to_string(pipHeight));
            mixer.setPipFrame(c.pipFrame);
            auto output = mixer.compose(full, pip);
            ASSERT_NE(output, nullptr);
            bool untouched = true;
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 200; ++x) {
                    uint32_t p = pixelAt(output, x, y);
                    untouched = untouched && p == fullScreenPattern(x, y);
                    ASSERT_TRUE(p == fullScreenPattern(x, y) || p == green) << x << "," << y;
                }
            }
            // The window's size scales with the PiP frame's, so only the first frame shows in
            // every rectangle that reaches into the picture.
            if (pipWidth == 90) {
                EXPECT_EQ(untouched, c.fullFrameUntouched);
            }
        }
    }
}

TEST_F(PiPVideoMixerTest, TheWindowShowsThePipFramesGradientScaledAndTheRestIsTheFullScreenFrame)
{
    // A landscape PiP frame whose red grows along x and green along y: bilinear filtering of it is
    // the same gradient read at each output pixel's source position, whatever the rounding steps.
    // The window starts at odd pixels, so neither its edges nor the rows' copies fall on a
    // 16-byte boundary.
    constexpr int pipWidth = 640, pipHeight = 480;
    auto pip = makeFrame(pipWidth, pipHeight, [](int x, int y) { return bgra(uint8_t(x * 255 / (pipWidth - 1)), uint8_t(y * 255 / (pipHeight - 1)), 128); });
    const int left = 221, top = 333, width = 324, height = 384;
    auto output = composeOntoFullScreen(pip, kit::Rect::make(left / 1080.0, top / 1920.0, width / double(pipWidth), height / double(pipHeight)));
    ASSERT_NE(output, nullptr);

    // Covering 324 x 384 scales by 0.8; the overflow is cropped evenly left and right.
    const double scale = 0.8;
    auto channel = [](uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            uint32_t p = pixelAt(output, x, y);
            if (x < left || x >= left + width || y < top || y >= top + height) {
                ASSERT_EQ(p, fullScreenPattern(x, y)) << x << "," << y;
                continue;
            }
            double sourceX = std::clamp((x + 0.5 - (left + width / 2.0)) / scale + pipWidth / 2.0 - 0.5, 0.0, pipWidth - 1.0);
            double sourceY = std::clamp((y + 0.5 - (top + height / 2.0)) / scale + pipHeight / 2.0 - 0.5, 0.0, pipHeight - 1.0);
            ASSERT_NEAR(channel(p, 16), sourceX * 255 / (pipWidth - 1), 2) << x << "," << y;
            ASSERT_NEAR(channel(p, 8), sourceY * 255 / (pipHeight - 1), 2) << x << "," << y;
            ASSERT_EQ(channel(p, 0), 128) << x << "," << y;
        }
    }
}
