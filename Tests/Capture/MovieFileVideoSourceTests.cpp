#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Capture/SourceMovieWriting.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include <unistd.h>

namespace {

using kit::MovieFileVideoSource;
using kit::SyntheticCameraSource;
using kit::testing::SyntheticCamera;
using kit::testing::SyntheticPicture;

// A clip of the back camera: 45 frames (1.5 s at 30 fps), each showing its own number.
constexpr int clipWidth = 320, clipHeight = 576, clipFrames = 45;

class MovieFileVideoSourceTest : public kit::testing::KitTest {
protected:
    static void SetUpTestSuite()
    {
        clipPath = std::filesystem::temp_directory_path() / ("duvik-movie-source-" + std::to_string(getpid()) + ".mov");
        auto camera = SyntheticCameraSource::makeBack();
        ASSERT_TRUE(camera->configure(clipWidth, clipHeight, kit::PixelFormat::bgra));
        ASSERT_TRUE(kit::testing::writeMovie(clipPath, clipWidth, clipHeight, clipFrames, [&](int index) { return camera->makeFrame(index); }));
    }

    static void TearDownTestSuite() { std::filesystem::remove(clipPath); }

    // The clip's frame number a source shows as its frame `index`; nothing when it cannot be read.
    static std::optional<int> shownFrame(MovieFileVideoSource& source, int64_t index)
    {
        auto frame = source.makeFrame(index);
        if (!frame)
            return std::nullopt;
        SyntheticPicture picture(*frame);
        auto reading = picture.read();
        if (picture.camera() != SyntheticCamera::back || !reading || reading->identity != SyntheticCameraSource::backIdentity)
            return std::nullopt;
        return reading->counter;
    }

    static inline std::filesystem::path clipPath;
};

TEST_F(MovieFileVideoSourceTest, PlaysTheFileAtItsOwnPaceAndLoops)
{
    struct Step {
        int64_t index;
        int clipFrame;
    };
    struct Case {
        const char* name;
        double frameRate;
        std::vector<Step> steps;
    } cases[] = {
        { "the file's rate", 30, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 44, 44 }, { 45, 0 }, { 46, 1 }, { 5, 5 }, { 80, 35 }, { 1000, 10 } } },
        { "twice the file's rate", 60, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 89, 44 }, { 90, 0 } } },
        { "half the file's rate", 15, { { 0, 0 }, { 1, 2 }, { 2, 4 }, { 22, 44 }, { 23, 1 } } },
    };
    for (auto& c : cases) {
        MovieFileVideoSource source(clipPath, c.frameRate);
        ASSERT_TRUE(source.configure(clipWidth, clipHeight, kit::PixelFormat::bgra));
        for (auto step : c.steps)
            EXPECT_EQ(shownFrame(source, step.index), step.clipFrame) << c.name << ", frame " << step.index;
    }
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(MovieFileVideoSourceTest, FillsTheConfiguredSize)
{
    MovieFileVideoSource source(clipPath, 30);
    // Half the size: the same picture, its blocks still readable.
    ASSERT_TRUE(source.configure(clipWidth / 2, clipHeight / 2, kit::PixelFormat::losslessBGRA));
    auto half = source.makeFrame(7);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), clipWidth / 2);
    EXPECT_EQ(half->pixelFormatType(), kit::PixelFormat::losslessBGRA);
    EXPECT_EQ(shownFrame(source, 8), 8);

    // Wide: the middle rows of the tall picture fill it, so the header at the top is cut off
    // (plainly scaled, the marker would sit squashed at the top left), and no border is left.
    constexpr int wide = 576, low = 320;
    ASSERT_TRUE(source.configure(wide, low, kit::PixelFormat::bgra));
    auto frame = source.makeFrame(30);
    ASSERT_TRUE(frame);
    SyntheticPicture picture(*frame);
    EXPECT_FALSE(picture.read());
    EXPECT_EQ(picture.camera(), SyntheticCamera::back);
    EXPECT_LT(picture.meanLuma({ 30, 10, 55, 15 }), 150) << "the marker's place if the picture were squashed";
    for (kit::testing::PictureRect edge : { kit::testing::PictureRect { 0, 0, wide, 4 }, { 0, low - 4, wide, 4 }, { 0, 0, 4, low }, { wide - 4, 0, 4, low } })
        EXPECT_GT(picture.shareOf(SyntheticCameraSource::backColour, edge), 0.8) << "edge at " << edge.x << "," << edge.y;
}

TEST_F(MovieFileVideoSourceTest, AConsumerHoldingEveryBufferMakesItDropFrames)
{
    MovieFileVideoSource source(clipPath, 30);
    ASSERT_TRUE(source.configure(clipWidth, clipHeight, kit::PixelFormat::bgra));
    std::vector<std::shared_ptr<kit::PixelBuffer>> held;
    for (int index = 0; index < MovieFileVideoSource::bufferCount; ++index)
        held.push_back(source.makeFrame(index));
    EXPECT_EQ(std::count(held.begin(), held.end(), nullptr), 0);
    EXPECT_EQ(source.makeFrame(MovieFileVideoSource::bufferCount), nullptr);
    held.clear();
    EXPECT_EQ(shownFrame(source, 10), 10);
}

TEST_F(MovieFileVideoSourceTest, AFileThatCannotBePlayedIsOneConsoleLine)
{
    auto write = [this](const std::string& name, const std::string& bytes) {
        auto path = sandboxRoot() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    std::string clip;
    {
        std::ifstream file(clipPath, std::ios::binary);
        clip.assign(std::istreambuf_iterator<char>(file), {});
    }
    struct Case {
        const char* name;
        std::filesystem::path path;
    } cases[] = {
        { "missing", sandboxRoot() / "missing.mov" },
        { "empty", write("empty.mov", "") },
        { "not a movie", write("text.mov", std::string(4096, 'x')) },
        { "cut short", write("cut.mov", clip.substr(0, clip.size() / 3)) },
        { "a folder", sandboxRoot() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        console().clear();
        MovieFileVideoSource source(c.path, 30);
        EXPECT_FALSE(source.configure(clipWidth, clipHeight, kit::PixelFormat::bgra));
        auto lines = consoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Could not open movie file " + c.path.string() + ": ", 0), 0u) << lines[0];
    }
    console().clear();
    EXPECT_FALSE(MovieFileVideoSource(clipPath, 30).configure(clipWidth, clipHeight, kit::fourCharCode("420v")));
    EXPECT_FALSE(MovieFileVideoSource(clipPath, 0).configure(clipWidth, clipHeight, kit::PixelFormat::bgra));
    EXPECT_EQ(consoleLines().size(), 2u);
}

// A raw MPEG-4 stream of one 16 × 16 red picture, its header tagging the colour matrix `matrix`:
// the header takes any byte there, and the decoder hands it on unchecked.
std::string mpeg4Picture(uint8_t matrix)
{
    std::string bytes;
    uint32_t pending = 0;
    int pendingBits = 0;
    auto put = [&](uint32_t value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit) {
            pending = pending << 1 | ((value >> bit) & 1);
            if (++pendingBits == 8) {
                bytes += char(pending);
                pending = 0;
                pendingBits = 0;
            }
        }
    };
    auto startCode = [&](uint8_t code) {
        if (pendingBits) { // stuffing: a zero, then ones to the byte's end
            put(0, 1);
            while (pendingBits)
                put(1, 1);
        }
        put(0x000001, 24);
        put(code, 8);
    };
    startCode(0xB0); // sequence: simple profile
    put(1, 8);
    startCode(0xB5); // visual object: video, signal type with a colour description
    for (auto [value, bits] : std::initializer_list<std::array<uint32_t, 2>> { { 0, 1 }, { 1, 4 }, { 1, 1 }, { 5, 3 }, { 0, 1 }, { 1, 1 }, { 1, 8 }, { 1, 8 }, { matrix, 8 } })
        put(value, int(bits));
    startCode(0x00); // video object
    startCode(0x20); // layer: rectangular, 30 ticks a second, 16 × 16, nothing optional
    for (auto [value, bits] : std::initializer_list<std::array<uint32_t, 2>> { { 0, 1 }, { 1, 8 }, { 0, 1 }, { 1, 4 }, { 0, 1 }, { 0, 2 }, { 1, 1 }, { 30, 16 }, { 1, 1 }, { 0, 1 },
             { 1, 1 }, { 16, 13 }, { 1, 1 }, { 16, 13 }, { 1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 1, 1 }, { 1, 1 }, { 0, 1 }, { 0, 1 } })
        put(value, int(bits));
    startCode(0xB6); // an intra picture, quantiser 2, one macroblock of DC values only: grey luma, red chroma
    for (auto [value, bits] : std::initializer_list<std::array<uint32_t, 2>> { { 0, 2 }, { 0, 1 }, { 1, 1 }, { 0, 5 }, { 1, 1 }, { 1, 1 }, { 0, 3 }, { 2, 5 },
             { 1, 1 }, { 0, 1 }, { 3, 4 }, { 3, 3 }, { 3, 3 }, { 3, 3 }, { 3, 3 }, { 3, 2 }, { 1, 6 }, { 63, 6 } })
        put(value, int(bits));
    put(0, 1);
    while (pendingBits)
        put(1, 1);
    return bytes;
}

// A matrix code outside the known ones (here 215, from a broken or hostile file) is no matrix: the
// picture is converted with the default one (BT.601), never with the code passed on as a colour
// space (undefined behaviour, which the sanitizer build stops on).
TEST_F(MovieFileVideoSourceTest, AnUnknownColourMatrixCodeGetsTheDefaultMatrix)
{
    auto centre = [this](uint8_t matrix) {
        auto path = sandboxRoot() / ("matrix-" + std::to_string(matrix) + ".m4v");
        std::ofstream(path, std::ios::binary) << mpeg4Picture(matrix);
        MovieFileVideoSource source(path, 30);
        EXPECT_TRUE(source.configure(16, 16, kit::PixelFormat::bgra)) << int(matrix);
        auto frame = source.makeFrame(0);
        std::array<int, 3> bgr {};
        if (frame) {
            const uint8_t* pixel = frame->baseAddress() + 8 * frame->bytesPerRow() + 8 * 4;
            bgr = { pixel[0], pixel[1], pixel[2] };
        }
        return bgr;
    };
    auto unknown = centre(215), bt601 = centre(6), bt709 = centre(1);
    EXPECT_GT(unknown[2], unknown[1] + 40) << "the picture is red";
    EXPECT_EQ(unknown, bt601);
    EXPECT_NE(unknown, bt709);
}

}
