#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Classes/Capture/DocumentManager.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/Foundation/Volume.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/mount.h>

using namespace kit;
using namespace kit::testing;

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// A recording runs into a disk that is filling: it must stop by itself while its movie can still
// be finished whole, save it, say so once, and leave what was written before as it was.
class RecordingSpaceTest : public CaptureScreenTest {
protected:
    // What the user had before the recording: a preference and a thumbnail.
    void writeEarlierFiles()
    {
        UserDefaults::standard().setBool("onboardingDone", true);
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        m_defaultsFile = UserDefaults::standard().filePath();
        m_defaults = contents(m_defaultsFile);
        ASSERT_FALSE(m_defaults.empty());
    }

    // Records with the button until the recording stops by itself (at most a minute).
    void recordUntilStopped()
    {
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        auto recorder = controller->movieRecorder();
        ASSERT_TRUE(recorder && recorder->isRecording());
        for (int second = 0; second < 60 && recorder->isRecording(); ++second) {
            runSeconds(1);
            waitForQueue(*controller->dataOutputQueue());
            // The recording's first frame made the thumbnail.
            if (second == 0)
                m_thumbnail = contents(DocumentManager::thumbnailPath());
        }
        ASSERT_FALSE(recorder->isRecording()) << "the recording ran a minute on a filling disk";
        ASSERT_TRUE(backgroundTasksEnded());
    }

    // One alert and one line say why; the movie is in the library, whole to its end; the
    // preference and the thumbnail are as they were.
    void expectStoppedWhole()
    {
        auto lines = consoleLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Recording stopped: the disk is almost full"), 1);
        for (auto& line : lines)
            EXPECT_EQ(line.find("No space left"), std::string::npos) << line;
        ASSERT_TRUE(eventually([&] { return controller->presentedViewController() != nullptr; }));
        auto alert = std::dynamic_pointer_cast<AlertController>(controller->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Recording Stopped");
        EXPECT_EQ(alert->message(), "There is not enough storage left to go on recording. Duvik kept the movie recorded so far.");
        EXPECT_EQ(recordButtonImage(), "startRecord");
        EXPECT_TRUE(timeBottomLabel->isHidden());

        auto assets = PhotoLibrary::shared()->fetchAssets();
        ASSERT_EQ(assets.size(), 1u);
        std::string error;
        auto movie = probeMovie(assets.front().filePath(), &error);
        ASSERT_TRUE(movie && movie->video() && movie->audio()) << error;
        EXPECT_FALSE(movie->hasBox("moof")) << "finished, not a fragmented recording";
        EXPECT_GT(movie->video()->decodedFrames, 10);
        EXPECT_EQ(movie->video()->decodedFrames, movie->video()->packets);
        EXPECT_EQ(movie->video()->decodeErrors, 0);
        EXPECT_EQ(movie->audio()->decodeErrors, 0);
        EXPECT_TRUE(moviesInTemporaryFolder().empty());

        EXPECT_TRUE(contents(m_defaultsFile) == m_defaults) << "the preferences changed";
        EXPECT_FALSE(m_thumbnail.empty());
        EXPECT_TRUE(contents(DocumentManager::thumbnailPath()) == m_thumbnail) << "the thumbnail changed";
    }

    std::filesystem::path m_defaultsFile;
    std::string m_defaults, m_thumbnail;
};

}

// The phone's controls limit what the application may still write: the movie, its finished
// copy, the library and the thumbnail all take from it, as from a real disk.
TEST_F(RecordingSpaceTest, ARecordingStopsWholeBeforeTheLimitedDiskIsFull)
{
    start();
    writeEarlierFiles();
    // A few hundred kilobytes beyond what finishing a movie needs besides its own size.
    Phone::shared().controls().setAvailableDiskSpace(2 * 1024 * 1024 + 4'000'000 + 600'000);
    recordUntilStopped();
    expectStoppedWhole();
    // Whatever tries to write afterwards fails whole, and what was there stays.
    Phone::shared().controls().fillDisk();
    UserDefaults::standard().setBool("onboardingDone", false);
    EXPECT_FALSE(UserDefaults::standard().synchronize());
    EXPECT_TRUE(contents(m_defaultsFile) == m_defaults) << "the preferences changed";
}

// The same on a real file system of a few megabytes (a tmpfs over the sandbox; mounting needs
// root, which the test skips without).
TEST_F(RecordingSpaceTest, ARecordingStopsWholeBeforeARealSmallDiskIsFull)
{
    if (::mount("duvik-test", sandboxRoot().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=7m,mode=0700") != 0)
        GTEST_SKIP() << "mounting a small tmpfs was refused: " << std::strerror(errno);
    struct Unmount {
        std::filesystem::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount { sandboxRoot() };
    for (auto service : { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })
        Phone::shared().controls().setPermission(service, AuthorizationStatus::authorized);
    start();
    writeEarlierFiles();
    recordUntilStopped();
    expectStoppedWhole();
}
