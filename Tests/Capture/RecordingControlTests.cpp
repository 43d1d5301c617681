/*
 * Drives the capture screen's record button and checks what each recording leaves behind: the
 * movie and its rotation in the photo library, the thumbnail, the time label, the background tasks
 * and the console. Tests call start() before recording; the fixture's helper taps, runs simulated
 * time, taps again and waits until every background task has ended. Further cases cover a tap
 * during a start, refused photo access, overlapping recordings, unequal microphone settings and
 * the table of rotation angles.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace kit::testing;

namespace {

// The helper uses ASSERT, so a failure returns from the helper only and the calling test goes on
// from there.
class RecordingControlTest : public CaptureScreenTest {
protected:
    // Tap, record, tap: the movie is saved when every background task has ended.
    void recordWithTheButton(double seconds)
    {
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        ASSERT_TRUE(controller->movieRecorder() && controller->movieRecorder()->isRecording());
        runSeconds(seconds);
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        ASSERT_TRUE(backgroundTasksEnded());
    }

    // Matches whole console lines exactly; a line merely containing the text does not count.
    bool consoleHas(const std::string& line) const
    {
        auto lines = consoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}

// Each case sets the orientation before the record tap and resets it to portrait after the stop,
// so the movie's rotation comes from the start only.
TEST_F(RecordingControlTest, TheRecordButtonRecordsAMovieIntoTheLibraryTurnedAsTheDeviceWasHeldAtItsStart)
{
    struct Case {
        const char* name;
        DeviceOrientation orientation;
        // Left empty for portrait and face up, where the movie carries no rotation at all.
        std::optional<double> rotationDegrees; // as players read the track's matrix
    } cases[] = {
        { "portrait", DeviceOrientation::portrait, std::nullopt },
        { "upside down", DeviceOrientation::portraitUpsideDown, 180 },
        { "landscape left", DeviceOrientation::landscapeLeft, 90 },
        { "landscape right", DeviceOrientation::landscapeRight, -90 },
        { "face up", DeviceOrientation::faceUp, std::nullopt },
    };
    start();
    // One asset per recording, so after the n-th case the library must hold exactly n.
    size_t saved = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tap: the orientation at the start of the recording decides the movie's
        // rotation.
        Device::current().setOrientation(c.orientation);
        recordWithTheButton(0.5);
        // Turning the device during the recording changes nothing of the movie.
        Device::current().setOrientation(DeviceOrientation::portrait);

        auto assets = PhotoLibrary::shared()->fetchAssets();
        ASSERT_EQ(assets.size(), ++saved);
        auto& movie = assets.front();
        EXPECT_EQ(movie.mediaType, AssetMediaType::video);
        EXPECT_TRUE(FileManager::fileExists(movie.filePath()));
        // The temporary folder must be empty after the save.
        EXPECT_TRUE(moviesInTemporaryFolder().empty()) << "the file was moved, not copied";

        auto probed = probeMovie(movie.filePath());
        ASSERT_TRUE(probed && probed->video() && probed->audio());
        // Half a second of recording must give at least 13 decoded frames, all without decode
        // errors.
        EXPECT_GE(probed->video()->decodedFrames, 13);
        EXPECT_EQ(probed->video()->decodeErrors, 0);
        EXPECT_EQ(probed->video()->rotationDegrees.has_value(), c.rotationDegrees.has_value());
        if (c.rotationDegrees && probed->video()->rotationDegrees) {
            // remainder folds the difference into [−180, 180], so a reading of 270 for an expected
            // −90 gives 360, folded to 0, and passes.
            EXPECT_NEAR(std::fabs(std::remainder(*probed->video()->rotationDegrees - *c.rotationDegrees, 360)), 0, 0.01);
        }

        // After each stop the button is enabled again and the time label hidden.
        EXPECT_TRUE(recordButton->isEnabled());
        EXPECT_TRUE(timeBottomLabel->isHidden());
    }
    // The thumbnail: the recording's first frame, written while it ran, then shown cropped square.
    auto thumbnail = lastImageView->image();
    ASSERT_TRUE(thumbnail);
    // The square crop has the 1080-pixel width of the recorded frame.
    EXPECT_EQ(thumbnail->bitmap()->width(), 1080);
    EXPECT_EQ(thumbnail->bitmap()->height(), 1080);
    auto lines = consoleLines();
    // The marker line is printed once per recording, five in all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\nVIDEO FRAME\n"), 5);
    // A review was asked for at each stop; the system showed three.
    EXPECT_EQ(StoreReviewController::recentPromptDates().size(), 3u);
}

// The second tap finds the button disabled while the first tap's start is under way; after the
// data output queue drains, it is enabled again.
TEST_F(RecordingControlTest, ASecondTapWhileTheFirstIsHandledHasNoEffect)
{
    start();
    EXPECT_EQ(UserInput::tap(recordButton), UserInput::Outcome::delivered);
    EXPECT_EQ(UserInput::tap(recordButton), UserInput::Outcome::disabled);
    ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
    auto recorder = controller->movieRecorder();
    ASSERT_TRUE(recorder && recorder->isRecording());
    EXPECT_TRUE(recordButton->isEnabled());
    EXPECT_FALSE(timeBottomLabel->isHidden());
    // The time label shows the padded placeholder at the start and "00:01" without padding after a
    // second.
    EXPECT_EQ(timeBottomLabel->text(), " 00:00 ");
    runSeconds(1);
    advanceSeconds(0.01); // thirty frame steps fall a rounding short of the first second
    EXPECT_EQ(timeBottomLabel->text(), "00:01");
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_TRUE(backgroundTasksEnded());
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 1u);
}

// With photo access denied, the stop shows a single-action alert; the movie stays in the temporary
// folder and the background task ends anyway.
TEST_F(RecordingControlTest, RefusedPhotoAccessShowsTheAlertKeepsTheMovieAndEndsTheBackgroundTask)
{
    Phone::shared().controls().setPermission(PrivacyService::photoLibrary, AuthorizationStatus::denied);
    start();
    recordWithTheButton(0.5);
    ASSERT_TRUE(eventually([&] { return controller->presentedViewController() != nullptr; }));
    auto alert = std::dynamic_pointer_cast<AlertController>(controller->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Duvik");
    EXPECT_EQ(alert->message(), "Duvik does not have permission to access the photo library");
    ASSERT_EQ(alert->actions().size(), 1u);
    advanceSeconds(1); // the presentation's animation
    // The alert is dismissed through its "OK" action, then a second of animation time passes
    // before checking nothing is presented.
    EXPECT_TRUE(alert->tapAction("OK"));
    advanceSeconds(1);
    EXPECT_EQ(controller->presentedViewController(), nullptr);

    EXPECT_EQ(moviesInTemporaryFolder().size(), 1u);
    EXPECT_TRUE(PhotoLibrary::shared()->fetchAssets().empty());
    EXPECT_TRUE(Application::shared().backgroundTasks().empty());
}

// A quick stop and start: the first movie's save ends its own background task, never the one of
// the recording that runs meanwhile.
TEST_F(RecordingControlTest, EachRecordingKeepsItsOwnBackgroundTask)
{
    // Stopping and starting again at once makes the first movie's save overlap the second
    // recording.
    start();
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    runSeconds(0.5);
    auto firstTask = controller->backgroundRecordingID();
    ASSERT_NE(firstTask, Application::invalidBackgroundTaskIdentifier);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    auto secondTask = controller->backgroundRecordingID();
    // The second recording has its own background-task identifier, distinct from the first.
    ASSERT_NE(secondTask, firstTask);
    ASSERT_TRUE(eventually([&] { return PhotoLibrary::shared()->fetchAssets().size() == 1; }));
    // After the first save only the second recording's task remains, so the save ended its own
    // task and left the running one alone.
    ASSERT_TRUE(eventually([&] {
        auto tasks = Application::shared().backgroundTasks();
        return tasks.size() == 1 && tasks[0].identifier == secondTask;
    }));
    runSeconds(0.5);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_TRUE(backgroundTasksEnded());
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 2u);
}

// Raising the front port's encoder bit rate to 96000 makes its audio settings differ from the
// other ports', so the recording cannot start.
TEST_F(RecordingControlTest, MicrophonePortsWithUnequalRecommendationsRecordNothing)
{
    auto profile = DeviceProfile::defaultProfile();
    ASSERT_TRUE(profile.microphone && profile.microphone->ports.size() >= 2);
    for (auto& port : profile.microphone->ports) {
        if (port.position == CameraPosition::front)
            port.encoderBitRate = 96000;
    }
    // The phone is reset with the edited profile, and all three permissions are granted again
    // afterwards.
    Phone::shared().reset(profile);
    for (auto service : { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })
        Phone::shared().controls().setPermission(service, AuthorizationStatus::authorized);
    start();
    ASSERT_EQ(controller->setupResult(), SessionSetupResult::success);

    // The tap is delivered, but after the queues drain there is no recorder: the failed start logs
    // two lines and leaves the button and label as before recording.
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    runUntilIdle();
    EXPECT_TRUE(consoleHas("Front and back microphone audio settings are not equal. Check your AVCaptureAudioDataOutput configuration."));
    EXPECT_TRUE(consoleHas("Could not create audio settings"));
    EXPECT_EQ(controller->movieRecorder(), nullptr);
    EXPECT_TRUE(recordButton->isEnabled());
    EXPECT_TRUE(timeBottomLabel->isHidden()) << "a failed start starts no timer";
    EXPECT_TRUE(Application::shared().backgroundTasks().empty());
}

// Back and front differ by π in the two portrait orientations and agree in both landscape ones.
TEST_F(RecordingControlTest, TheMovieTransformFollowsTheTableOfAngles)
{
    using O = CaptureVideoOrientation;
    using P = CaptureDevicePosition;
    struct Case {
        O orientation;
        P position;
        double angle;
    } cases[] = {
        { O::portrait, P::back, 0 },
        { O::portrait, P::front, M_PI },
        { O::portraitUpsideDown, P::back, M_PI },
        { O::portraitUpsideDown, P::front, 0 },
        { O::landscapeRight, P::back, -M_PI / 2 },
        { O::landscapeRight, P::front, -M_PI / 2 },
        { O::landscapeLeft, P::back, M_PI / 2 },
        { O::landscapeLeft, P::front, M_PI / 2 },
    };
    // EXPECT_DOUBLE_EQ allows only a few units in the last place; a failure prints the orientation
    // and position as integers.
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(CaptureCamViewController::rotationAngle(c.orientation, c.position), c.angle) << int(c.orientation) << " " << int(c.position);
}
