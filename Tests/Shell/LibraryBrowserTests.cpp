/*
 * Exercises the desktop window's photo library screen on SDL's offscreen display, driving it only
 * with pushed mouse and key events and reading results back from screen pixels, the browser's
 * accessors and files on disk. SetUp stores a blank JPEG photo, moves the test clock on two
 * seconds and then stores a twelve-frame counting movie, so the movie is the newer asset and sits
 * at index 0. The movie's frames differ only in grey, so a pixel's green value can be mapped back
 * to its frame index. Work done on other queues is awaited with real-time polling of frames or by
 * draining the library queue. The last test checks AssetDetails' text on its own.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetExporter.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/AssetDetails.hpp"
#include "Kit/Shell/DesktopWindow.hpp"
#include "Kit/Shell/PhotoLibraryBrowser.hpp"
#include "Kit/Shell/SystemPrompts.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Views/AlertLayout.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Shell/OffscreenDesktop.hpp"
#include "Tests/Shell/ShellTestSupport.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>

using namespace kit;
using namespace kit::testing;

namespace {

// At 30 frames a second these twelve frames last 0.4 s, the length the playback test expects the
// movie to end at.
constexpr int countingFrames = 12;

// Frame i of the counting movie is one grey, far enough from the next to tell apart after H.264.
uint8_t greyOfFrame(int index)
{
    // Steps of 18 keep every frame's grey between 20 (frame 0) and 218 (frame 11), and leave a gap
    // wide enough to survive lossy encoding.
    return uint8_t(20 + 18 * index);
}

int frameOfGrey(uint8_t grey)
{
    // Rounds to the nearest step, so a decoded grey that drifted by up to 8 still maps back: 60
    // gives 40 / 18 = 2.2, which is frame 2 (grey 56).
    return int(std::lround((grey - 20) / 18.0));
}

// A movie whose frames count up in grey (30 a second) under a 440 Hz tone.
bool writeCountingMovie(const std::filesystem::path& path)
{
    // 44100 / 30 is exactly 1470, so each audio buffer covers the same span as one video frame.
    constexpr int sampleRate = 44100, samplesPerFrame = sampleRate / 30;
    auto writer = AssetWriter::create(URL::fileURL(path), AssetWriter::FileType::quickTimeMovie);
    auto video = AssetWriterInput::create(MediaType::video, videoSettings(64, 48));
    auto audio = AssetWriterInput::create(MediaType::audio, audioSettings(sampleRate, 2));
    writer->add(video);
    writer->add(audio);
    if (!writer->startWriting())
        return false;
    // Times are given from zero, so frame i's time is simply i/30 s.
    writer->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < countingFrames; ++i) {
        Colour grey { greyOfFrame(i), greyOfFrame(i), greyOfFrame(i) };
        // Each pass appends one frame and one tone buffer covering the same span; for i = 3 the
        // picture is at 3/30 s and the sound starts at sample 4410 of 44100, also 0.1 s. Any
        // failed append abandons the movie.
        if (!appendWhenReady(*video, quadrantFrame(64, 48, { grey, grey, grey, grey }, MediaTime::make(i, 30)), writer.get())
            || !appendWhenReady(*audio, toneBuffer(sampleRate, 2, samplesPerFrame, MediaTime::make(int64_t(i) * samplesPerFrame, sampleRate)), writer.get()))
            return false;
    }
    // Both inputs are marked finished before finishing, and the movie counts only if the writer
    // reports it completed.
    video->markAsFinished();
    audio->markAsFinished();
    return finishAndWait(*writer) && writer->status() == AssetWriterStatus::completed;
}

// The library screen in the desktop window on SDL's offscreen display, used by clicks only; sound
// goes to SDL's disk driver, a file of raw samples. The library holds a photo and, newer, the
// counting movie.
class LibraryScreenTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The video and audio drivers are chosen through the environment before the window is
        // created; the disk driver's output file lives in the sandbox.
        OffscreenDesktop::use();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", soundFile().c_str(), 1);
        connection = PhoneConnection::connect();
        window = std::make_shared<Window>();
        desktop = DesktopWindow::create(window, SystemPrompts::create());
        ASSERT_TRUE(desktop);
        delegate = std::make_shared<TestApplicationDelegate>();
        delegate->setWindow(window);
        delegate->didFinishLaunchingWithOptions(Application::shared(), std::nullopt);
        // Photo library access is granted before anything is written to or read from the library.
        Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
        auto photo = ImageCoder::encodeJPEG(*Image::create(Bitmap::create(60, 40)), 0.9);
        ASSERT_TRUE(photo);
        ASSERT_TRUE(PhotoLibrary::shared()->performChangesAndWait([&] {
            AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::photo, *photo);
        }));
        // Moves the test clock on so the movie is created later than the photo and comes first in
        // the browser's order.
        advanceSeconds(2);
        auto movie = sandboxRoot() / "counting.mov";
        ASSERT_TRUE(writeCountingMovie(movie));
        ASSERT_TRUE(PhotoLibrary::shared()->performChangesAndWait([&] {
            AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, URL::fileURL(movie));
        }));
        // The key press only queues an event; the following frame handles it, and the library must
        // then hold both assets.
        key(SDLK_l);
        ASSERT_TRUE(desktop->frame());
        ASSERT_EQ(library().assets().size(), 2u);
    }
    void TearDown() override
    {
        // The desktop is released while the offscreen variables still hold, and only then are they
        // cleared.
        desktop.reset();
        OffscreenDesktop::drop();
        for (auto* name : { "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE" })
            unsetenv(name);
    }

    std::filesystem::path soundFile() const { return sandboxRoot() / "sound.raw"; }
    const PhotoLibraryBrowser& library() const { return desktop->library(); }

    void push(SDL_Event event)
    {
        // SDL_PushEvent returns 1 when the event is queued; anything else stops the test with
        // SDL's reason.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void click(Point point)
    {
        OffscreenDesktop::click(*desktop, point);
        // One frame consumes both queued button events, so the click's effect is in place when
        // this returns.
        ASSERT_TRUE(desktop->frame());
    }
    void key(SDL_Keycode code)
    {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.windowID = desktop->windowID();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = code;
        push(event);
    }
    // Where the words are drawn on the library's screen, as a person finds them.
    Point wordsAt(const std::string& words)
    {
        auto found = ViewLookup::findTitled(library().view(), words);
        EXPECT_TRUE(found) << "no \"" << words << "\" on the library's screen";
        // When the words are missing, a failure is recorded and the origin is returned, so the
        // click that follows still runs.
        return found ? found->pointInWindow : Point {};
    }
    Point thumbnail(size_t index)
    {
        auto frame = library().thumbnailFrame(index);
        // The middle of the grid cell at that index, or the origin when the browser reports no
        // frame for it.
        return frame ? Point { frame->midX(), frame->midY() } : Point {};
    }
    // The confirmation's button with that title, where it is drawn.
    Point alertButton(const std::string& title)
    {
        auto alert = library().confirmation();
        // The alert's button positions come from a renderer's layout of it, in the alert's own
        // coordinates.
        auto layout = alert ? WindowRenderer().alertLayout(*alert) : std::nullopt;
        EXPECT_TRUE(layout) << "no confirmation is up";
        if (!layout)
            return {};
        for (auto& button : layout->buttons()) {
            if (button.title.text == title)
                return alert->convert(Point { button.frame.midX(), button.frame.midY() }, nullptr);
        }
        ADD_FAILURE() << "no " << title << " button";
        return {};
    }
    // Points are scaled by the draw scale to address the drawn bitmap; at scale 2, point (195,
    // 420) reads pixel (390, 840).
    Bitmap::Pixel screenPixel(Point point) { return desktop->screen().pixel(int(point.x * desktop->drawScale()), int(point.y * desktop->drawScale())); }
    // Frames run until `done` holds, within a deadline: the movie is decoded on a queue of its own.
    bool framesUntil(const std::function<bool()>& done)
    {
        // The deadline is on the steady clock, not the test's manual clock, because decoding runs
        // in real time on its own queue.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            // Each check that fails runs one more frame; a frame that fails ends the wait at once.
            if (std::chrono::steady_clock::now() > deadline || !desktop->frame())
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::unique_ptr<PhoneConnection> connection;
    std::shared_ptr<Window> window;
    std::unique_ptr<DesktopWindow> desktop;
};

}

// Each picture shows at its time on the clock, in order, none early, and the tone reaches the
// audio device while they do.
TEST_F(LibraryScreenTest, AMoviePlaysItsPicturesAtTheirTimesAndItsSound)
{
    click(thumbnail(0));
    ASSERT_EQ(library().shownAsset()->mediaType, AssetMediaType::video);
    // A point inside the drawn movie picture, used both to read its grey and to start playback.
    Point middle { 195, 420 };
    EXPECT_EQ(frameOfGrey(screenPixel(middle).g), 0) << "the first picture before playing";
    click(middle);
    ASSERT_TRUE(library().isPlaying());

    std::vector<int> shown;
    for (int i = 0; i < countingFrames; ++i) {
        if (i > 0) {
            // Just before its time the picture is still the one before.
            advanceSeconds(1 / 30.0 - 0.004);
            desktop->frame();
            EXPECT_EQ(frameOfGrey(screenPixel(middle).g), i - 1) << "picture " << i << " came early";
            advanceSeconds(0.004);
        }
        EXPECT_TRUE(framesUntil([&] { return frameOfGrey(screenPixel(middle).g) == i; })) << "picture " << i << " never came";
        shown.push_back(frameOfGrey(screenPixel(middle).g));
        if (i == 0) {
            EXPECT_TRUE(framesUntil([&] {
                // The disk driver writes raw samples; the file is read as 4-byte floats, and any
                // sample with magnitude above 0.05 counts as the tone.
                auto samples = fileBytes(soundFile());
                for (size_t at = 0; at + 4 <= samples.size(); at += 4) {
                    float sample;
                    std::memcpy(&sample, samples.data() + at, 4);
                    if (std::fabs(sample) > 0.05f)
                        return true;
                }
                return false;
            })) << "no sound reached the audio device";
        }
    }
    std::vector<int> inOrder(countingFrames);
    // Fills 0, 1, ..., 11: every frame shown once, in order.
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(shown, inOrder);
    // The last frame's time is 11/30 s, about 0.367 s; 0.1 s more passes the movie's 0.4 s end.
    advanceSeconds(0.1);
    desktop->frame();
    EXPECT_FALSE(library().isPlaying()) << "the 0.4 s movie played to its end";
    EXPECT_EQ(frameOfGrey(screenPixel(middle).g), countingFrames - 1) << "its last picture stays";
}

// Delete asks first; Cancel keeps everything; Delete takes the row and the original together and
// the grid comes back without it.
TEST_F(LibraryScreenTest, DeletingAnAssetAsksFirstThenTakesItsFileAndRow)
{
    // The originals directory is captured before the deletion, so it can be checked after.
    auto photos = PhotoLibrary::shared()->directory();
    // Index 0 is the newer movie and index 1 the photo, as SetUp stored them.
    auto movie = library().assets()[0], photo = library().assets()[1];
    click(thumbnail(1));
    ASSERT_EQ(library().shownAsset()->localIdentifier, photo.localIdentifier);
    EXPECT_TRUE(ViewLookup::findTitled(library().view(), AssetDetails::line(photo))) << "the date and size are shown";

    click(wordsAt("Delete"));
    ASSERT_TRUE(library().confirmation());
    // A click on a screen control while the confirmation is up must leave the confirmation
    // showing.
    click(wordsAt("Share"));
    EXPECT_TRUE(library().confirmation()) << "the confirmation takes every click";
    click(alertButton("Cancel"));
    EXPECT_FALSE(library().confirmation());
    ASSERT_TRUE(PhotoLibrary::shared()->fetchAsset(photo.localIdentifier));

    click(wordsAt("Delete"));
    click(alertButton("Delete"));
    // The deletion runs on the library's queue, which is drained before the screen and files are
    // checked.
    ASSERT_TRUE(waitForQueue(PhotoLibrary::shared()->queue()));
    ASSERT_TRUE(framesUntil([&] { return !library().shownAsset(); })) << "the grid comes back";
    // After the deletion, the movie is the only asset left in both the catalog and the originals
    // directory.
    EXPECT_EQ(catalogFileNames(PhotoLibrary::shared()->catalogPath()), std::set<std::string> { movie.fileName });
    EXPECT_EQ(originalsIn(photos), std::set<std::string> { movie.fileName });
    ASSERT_EQ(library().assets().size(), 1u);
    EXPECT_FALSE(ViewLookup::findTitled(library().view(), "Delete")) << "the grid, not the asset's screen";
}

// Share puts a copy in the user's Videos folder, never over a file there, and says where.
TEST_F(LibraryScreenTest, SharingCopiesTheMovieIntoTheUsersVideosFolder)
{
    // HOME and XDG_CONFIG_HOME point into the sandbox so the Videos folder is made there, and are
    // restored only once the export queue is drained.
    auto home = sandboxRoot() / "home";
    std::filesystem::create_directories(home);
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    click(thumbnail(0));
    // The first Share opens the sharing action and the second one chooses it; each pair of clicks
    // stores one copy, and the second copy must not overwrite the first.
    click(wordsAt("Share"));
    click(wordsAt("Share"));
    ASSERT_TRUE(waitForQueue(PhotoLibrary::shared()->queue()));
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    auto name = AssetExporter::suggestedName(library().assets()[0]);
    auto first = home / "Videos" / name;
    // The second copy's name drops the four-character ".mov" and adds " 2": "clip.mov" becomes
    // "clip 2.mov".
    auto second = home / "Videos" / (name.substr(0, name.size() - 4) + " 2.mov");
    std::vector<std::string> said;
    for (auto& line : consoleLines()) {
        // Only console lines that start with "Shared" are compared, one for each copy in the order
        // the copies were made.
        if (line.starts_with("Shared"))
            said.push_back(line);
    }
    EXPECT_EQ(said, (std::vector<std::string> { "Shared video to " + first.string(), "Shared video to " + second.string() }));
    EXPECT_EQ(fileBytes(first), fileBytes(library().assets()[0].filePath()));
    EXPECT_EQ(fileBytes(second), fileBytes(first));
}

// Sizes use steps of 1000 with one decimal: 999949 shows as 999.9 KB, while 999950 rounds up to
// 1000.0 KB and so reads 1.0 MB. Lengths round to whole seconds (59.6 reads 1:00), and an hour
// field appears only from one hour on.
TEST(AssetDetailsTest, SizesAndLengthsReadAsOnAPhone)
{
    struct Case {
        uint64_t bytes;
        const char* size;
    } sizes[] = { { 1, "1 byte" }, { 999, "999 bytes" }, { 1000, "1.0 KB" }, { 999949, "999.9 KB" }, { 999950, "1.0 MB" }, { 12'400'000, "12.4 MB" }, { 3'000'000'000, "3.0 GB" } };
    for (auto& c : sizes)
        EXPECT_EQ(AssetDetails::size(c.bytes), c.size) << c.bytes;
    struct Length {
        double seconds;
        const char* text;
    } lengths[] = { { 0.4, "0:00" }, { 59.6, "1:00" }, { 754, "12:34" }, { 3725, "1:02:05" } };
    for (auto& c : lengths)
        EXPECT_EQ(AssetDetails::length(c.seconds), c.text) << c.seconds;
}
