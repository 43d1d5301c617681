#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/DefaultSources.hpp"
#include "Kit/Capture/VideoSource.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <cmath>
#include <functional>

using namespace kit;
using namespace kit::testing;

namespace {

// The phone's own camera held at one moment of its world: every frame is frame 0, zoomed, lit and
// turned as the camera, the screen and the phone are now, under fresh grain. Two frames of a movie
// then differ only by what the user changed between them.
class StillCamera final : public VideoSource {
public:
    explicit StillCamera(std::unique_ptr<VideoSource> camera)
        : m_camera(std::move(camera))
    {
    }
    bool configure(int width, int height, FourCharCode pixelFormat) override { return m_camera->configure(width, height, pixelFormat); }
    std::shared_ptr<PixelBuffer> makeFrame(int64_t) override { return m_camera->makeFrame(0); }

private:
    std::unique_ptr<VideoSource> m_camera;
};

// The capture screen filming the phone's drawn worlds, recorded with the record button and read
// back from the photo library. The window (start()'s) sits at the top right of the movie.
class SceneCameraTest : public CaptureScreenTest {
protected:
    SceneCameraTest()
    {
        CaptureDevice::setVideoSourceFactory([](const CaptureDevice& camera) { return std::make_unique<StillCamera>(DefaultSources::makeVideoSource(camera)); });
    }
    ~SceneCameraTest() override { CaptureDevice::setVideoSourceFactory(nullptr); }

    static constexpr PictureRect window { 594, 115, 432, 576 };

    // `before` seconds of recording, then `change`, then `after` seconds: the movie decoded.
    ProbedMovie record(double before, const std::function<void()>& change, double after)
    {
        EXPECT_EQ(tapRecord(), UserInput::Outcome::delivered);
        runSeconds(before);
        change();
        runSeconds(after);
        EXPECT_EQ(tapRecord(), UserInput::Outcome::delivered);
        EXPECT_TRUE(backgroundTasksEnded());
        auto assets = PhotoLibrary::shared()->fetchAssets();
        std::string error;
        auto movie = assets.empty() ? std::nullopt : probeMovie(assets.front().filePath(), &error, true);
        EXPECT_TRUE(movie && movie->videoFrames.size() >= 8) << error;
        return movie.value_or(ProbedMovie {});
    }

    static const ProbedFrame& early(const ProbedMovie& movie) { return movie.videoFrames.at(2); }
    static const ProbedFrame& late(const ProbedMovie& movie) { return movie.videoFrames.at(movie.videoFrames.size() - 2); }

    // How much bluer than red a region is (the mean of Cb - Cr).
    static double blueness(const ProbedFrame& frame, PictureRect region)
    {
        double sum = 0;
        for (int y = region.y; y < region.y + region.height; ++y)
            for (int x = region.x; x < region.x + region.width; ++x) {
                auto sample = frame.at(x, y);
                sum += sample.cb - sample.cr;
            }
        return sum / (double(region.width) * region.height);
    }
};

bool overlaps(PictureRect a, PictureRect b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Pinching to 2x shows the middle of the picture at twice the size: each block of the zoomed frame
// has the brightness of the block half its size at half its distance from the centre, before.
TEST_F(SceneCameraTest, ZoomShowsTheMiddleOfThePictureTwiceAsLarge)
{
    start();
    auto movie = record(0.3, [&] { ASSERT_EQ(UserInput::pinch(controller->view(), { 1.0, 1.5, 2.0 }), UserInput::Outcome::delivered); }, 0.3);
    ASSERT_DOUBLE_EQ(CaptureDevice::defaultDevice(MediaType::video)->videoZoomFactor(), 2);
    SyntheticPicture before(early(movie)), after(late(movie));
    ASSERT_EQ(after.width(), 1080);
    ASSERT_EQ(after.height(), 1920);

    constexpr int block = 40;
    double aboutTheCentre = 0, unzoomed = 0;
    int blocks = 0;
    for (int y = 0; y + block <= 1920; y += block) {
        for (int x = 0; x + block <= 1080; x += block) {
            PictureRect zoomed { x, y, block, block };
            PictureRect source { 270 + x / 2, 480 + y / 2, block / 2, block / 2 };
            if (overlaps(zoomed, window) || overlaps(source, window))
                continue;
            double seen = after.meanLuma(zoomed);
            aboutTheCentre += std::fabs(seen - before.meanLuma(source));
            unzoomed += std::fabs(seen - before.meanLuma(zoomed));
            ++blocks;
        }
    }
    ASSERT_GT(blocks, 800);
    aboutTheCentre /= blocks;
    unzoomed /= blocks;
    EXPECT_LT(aboutTheCentre, 4) << "luma levels, on average over a block";
    EXPECT_GT(unzoomed, 3 * aboutTheCentre);
}

// The torch lights the back camera's street and the screen's light (the light button) the front
// camera's face; neither lights the other camera's picture.
TEST_F(SceneCameraTest, EachCamerasLightBrightensItsOwnPictureOnly)
{
    struct Case {
        const char* name;
        std::weak_ptr<Button> CaptureCamViewController::*button;
        bool backLit;
    } cases[] = {
        { "torch", &CaptureCamViewController::torchButton, true },
        { "front light", &CaptureCamViewController::lightButton, false },
    };
    start();
    // The torch and light buttons sit in the adjust menu.
    ASSERT_EQ(UserInput::tap(controller->adjustMenuButton.lock()), UserInput::Outcome::delivered);
    // Below the window: the back camera's street and grass; in it, the front camera's face.
    PictureRect back { 0, 800, 1080, 1100 };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = ((*controller).*c.button).lock();
        auto movie = record(0.3, [&] { ASSERT_EQ(UserInput::tap(button), UserInput::Outcome::delivered); }, 0.5);
        SyntheticPicture before(early(movie)), after(late(movie));
        double backGain = after.meanLuma(back) - before.meanLuma(back);
        double frontGain = after.meanLuma(window) - before.meanLuma(window);
        EXPECT_GT(c.backLit ? backGain : frontGain, 12) << "luma levels";
        EXPECT_LT(std::fabs(c.backLit ? frontGain : backGain), 2) << "luma levels";
        ASSERT_EQ(UserInput::tap(button), UserInput::Outcome::delivered); // off again
        runSeconds(0.3);
    }
}

// However the phone is held, the movie played with its rotation shows the world upright: the
// back camera's sky above its grass, and after a swap the front camera's wall above the person's
// jumper.
TEST_F(SceneCameraTest, TheMovieShowsTheWorldUprightWhicheverWayThePhoneIsHeld)
{
    struct Case {
        const char* name;
        kit::DeviceOrientation orientation;
        double rotationDegrees; // counter-clockwise, as players read the track's matrix
    } cases[] = {
        { "portrait", kit::DeviceOrientation::portrait, 0 },
        { "landscape left", kit::DeviceOrientation::landscapeLeft, 90 },
        { "landscape right", kit::DeviceOrientation::landscapeRight, -90 },
        { "upside down", kit::DeviceOrientation::portraitUpsideDown, 180 },
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Phone::shared().controls().rotate(c.orientation);
        runUntilIdle();
        auto movie = record(0.3, [&] { ASSERT_EQ(UserInput::tap(controller->swapButton.lock()), UserInput::Outcome::delivered); }, 0.3);
        ASSERT_TRUE(movie.video());
        double turn = movie.video()->rotationDegrees.value_or(0);
        ASSERT_NEAR(std::fabs(std::remainder(turn - c.rotationDegrees, 360)), 0, 0.01);

        // Turned counter-clockwise for playing, the stored picture's right edge goes to the top
        // for a quarter turn, its left edge for three quarters. Each strip stays clear of the window.
        auto shownAtTop = [&](bool top) -> PictureRect {
            int quarters = int(std::lround(std::remainder(turn, 360) / 90) + 4) % 4;
            if (!top)
                quarters = (quarters + 2) % 4;
            switch (quarters) {
            case 1:
                return { 1030, 800, 50, 1000 };
            case 2:
                return { 60, 1870, 480, 50 };
            case 3:
                return { 0, 800, 50, 1000 };
            default:
                return { 60, 0, 480, 50 };
            }
        };
        const auto& street = early(movie);
        EXPECT_GT(blueness(street, shownAtTop(true)), blueness(street, shownAtTop(false)) + 20) << "the sky above the grass";
        SyntheticPicture room(late(movie));
        EXPECT_GT(room.meanLuma(shownAtTop(true)), room.meanLuma(shownAtTop(false)) + 30) << "the wall above the jumper";
        ASSERT_EQ(UserInput::tap(controller->swapButton.lock()), UserInput::Outcome::delivered);
    }
}

}
