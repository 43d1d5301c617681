#include "Kit/Capture/Scene/RoomScene.hpp"
#include "Kit/Capture/Scene/StreetScene.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/ImageOrientation.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"
#include "Kit/Imaging/PNGCodec.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

std::vector<uint8_t> bytesOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> found;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == extension)
                found.push_back(entry.path());
    return found;
}

// Runs the bundled demo as `scripts/run.sh` does without a display: the `duvik` program, headless,
// on a fresh home, with the demo's own steps. The copy only puts the screenshots in the test's
// folder and holds the phone in landscape left while the photo is taken, so that the photo must
// carry an orientation other than the default.
class HeadlessDemoTest : public KitTest {
protected:
    std::filesystem::path folder() const { return sandboxRoot() / "demo"; }

    std::filesystem::path writeScript() const
    {
        std::ifstream demo(DEMO_SCRIPT);
        std::ostringstream script;
        for (std::string line; std::getline(demo, line);) {
            if (line.rfind("screenshot ", 0) == 0)
                line = "screenshot " + (folder() / line.substr(11)).string();
            if (line == "tap photoButton")
                line = "turn left\n" + line;
            // Back upright once the photo has surely been taken, also where frames come slowly.
            if (line == "wait 2.5")
                line += "\nturn portrait";
            script << line << '\n';
        }
        auto path = folder() / "demo.script";
        std::ofstream(path) << script.str();
        return path;
    }

    // The demo's exit status; its output in `output`.
    std::optional<int> runDemo(std::string& output)
    {
        std::filesystem::create_directories(folder());
        ChildProcess duvik({ DUVIK_EXECUTABLE, "--headless", "--home", (folder() / "home").string(), "--script", writeScript().string() });
        if (!duvik.started())
            return std::nullopt;
        while (auto line = duvik.readLine(std::chrono::seconds(120)))
            output += *line + '\n';
        return duvik.waitForExit();
    }
};

TEST_F(HeadlessDemoTest, TheDemoSavesTheSwappedMovieTheTurnedPhotoAndScreenshotsOfTheScreen)
{
    std::string output;
    auto status = runDemo(output);
    ASSERT_EQ(status, 0) << output;

    auto photos = folder() / "home" / "Photos";
    auto movies = filesWithExtension(photos, ".mov");
    ASSERT_EQ(movies.size(), 1u) << output;
    std::string error;
    auto movie = probeMovie(movies[0], &error, true);
    ASSERT_TRUE(movie) << error;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's build composes many times slower than real time and drops most frames,
    // each counted; the movie still spans the recording.
    constexpr size_t leastFrames = 4;
#else
    constexpr size_t leastFrames = 60;
#endif
    ASSERT_GE(movie->videoFrames.size(), leastFrames);
    EXPECT_EQ(movie->video()->decodeErrors, 0);
    // The script waits 5 s between the record taps; its steps add their own real time to that.
    EXPECT_GE(movie->video()->endSeconds, 4.9);
    // The top left corner is never under the PiP window: the back camera's sky fills it until
    // the swap, about two seconds in, and the front camera's room, its warm wall, from then on.
    const auto& first = movie->videoFrames.front();
    const auto& last = movie->videoFrames.back();
    ASSERT_LT(first.seconds, 1.5);
    ASSERT_EQ(first.width, 1080);
    ASSERT_EQ(first.height, 1920);
    auto hue = [](ScenePaint::Colour colour) { return SyntheticCameraSource::Colour { uint8_t(colour.red), uint8_t(colour.green), uint8_t(colour.blue) }; };
    PictureRect corner { 20, 20, 150, 150 };
    EXPECT_GT(SyntheticPicture(first).shareOf(hue(StreetScene::zenith), corner), 0.9);
    EXPECT_GT(SyntheticPicture(last).shareOf(hue(RoomScene::upperWall), corner), 0.9);

    auto jpegs = filesWithExtension(photos, ".jpg");
    ASSERT_EQ(jpegs.size(), 1u) << output;
    auto info = JPEGCodec::readInfo(bytesOf(jpegs[0]));
    ASSERT_TRUE(info.error.empty()) << info.error;
    EXPECT_EQ(exifOrientation(info.orientation), exifOrientation(ImageOrientation::left));
    EXPECT_EQ(info.width * info.height, 1080 * 1920);

    for (const char* shot : { "onboarding.png", "capture.png", "recording.png" }) {
        SCOPED_TRACE(shot);
        auto png = PNGCodec::decode(bytesOf(folder() / shot));
        ASSERT_TRUE(png.bitmap) << png.error;
        EXPECT_EQ(png.bitmap->width(), 390 * 3);
        EXPECT_EQ(png.bitmap->height(), 844 * 3);
    }
}

}
}
