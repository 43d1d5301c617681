/*
 * Tests how the capture screen's session starts, is interrupted, goes to the background and
 * returns, and handles runtime errors and system pressure. SessionLifecycleTest extends
 * CaptureScreenTest with a few helpers. One starts a recording and asserts that it runs, one
 * counts identical console lines, one posts interruption notifications by hand, and one reads
 * frame timestamps back from a saved movie. Each test drives the simulated phone through
 * `Phone::shared().controls()` or the notification center. It then lets the queues run with
 * runUntilIdle, runSeconds or waitForQueue. After that it checks controller state, the record
 * button image, the console and the photo library.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/RuntimeError.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <algorithm>

using namespace kit;
using namespace kit::testing;

namespace {

class SessionLifecycleTest : public CaptureScreenTest {
protected:
    // Taps record, lets queued work finish, and asserts that a movie recorder exists and records.
    // An ASSERT here returns only from this helper, so a caller keeps running after such a
    // failure.
    void startRecording()
    {
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        runUntilIdle();
        // The null check comes first, so a missing recorder fails the assertion instead of being
        // dereferenced.
        ASSERT_TRUE(controller->movieRecorder() && controller->movieRecorder()->isRecording());
        ASSERT_EQ(recordButtonImage(), "stopRecord");
    }

    // Counts whole-line matches rather than substrings. This is how the tests tell a message
    // printed once from one printed once per registered observer.
    size_t linesEqualTo(const std::string& line) const
    {
        auto lines = consoleLines();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    // The sender is the controller's session, as the controller's observers expect. The reason is
    // a plain int, so codes with no named reason, such as 9, can be posted too.
    void postInterruption(int reason)
    {
        NotificationCenter::defaultCenter().post(CaptureMultiCamSession::wasInterruptedNotification, controller->session().get(),
            { { CaptureMultiCamSession::interruptionReasonKey, reason } });
    }

    // The delivered timestamps of the back camera, read off a movie in which it fills the frame.
    std::vector<double> recordedFrameTimes(double seconds)
    {
        // The second tap stops the recording. backgroundTasksEnded is waited for so that the movie
        // is already in the library before it is fetched. EXPECT rather than ASSERT keeps this
        // helper able to return its vector.
        startRecording();
        runSeconds(seconds);
        EXPECT_EQ(tapRecord(), UserInput::Outcome::delivered);
        EXPECT_TRUE(backgroundTasksEnded());
        auto assets = PhotoLibrary::shared()->fetchAssets();
        // With no saved asset, or a movie the probe cannot read, the result is empty. Callers then
        // fail on their size check.
        if (assets.empty())
            return {};
        auto movie = probeMovie(assets.front().filePath(), nullptr, true);
        std::vector<double> times;
        for (auto& frame : movie ? movie->videoFrames : std::vector<ProbedFrame> {})
            times.push_back(frame.seconds);
        return times;
    }

    // Depth-first, pre-order search of a ViewTreeDump tree that returns a copy of the first node
    // whose identifier matches. The `value` defaults let nodes without an identifier or without
    // children pass without throwing.
    static std::optional<nlohmann::json> findDumped(const nlohmann::json& node, const std::string& identifier)
    {
        if (node.value("identifier", "") == identifier)
            return node;
        for (auto& child : node.value("children", nlohmann::json::array())) {
            if (auto found = findDumped(child, identifier))
                return found;
        }
        return std::nullopt;
    }

    // Counts the intervals between first and last timestamp over their span. For example, 31
    // frames from 0.0 s to 1.0 s give 30 / 1.0 = 30 fps. Fewer than two times have no interval and
    // give 0.
    static double framesPerSecond(const std::vector<double>& times)
    {
        if (times.size() < 2)
            return 0;
        return double(times.size() - 1) / (times.back() - times.front());
    }
};

}

TEST_F(SessionLifecycleTest, StartUpChecksAccessConfiguresChecksTheMicrophoneObservesAndStarts)
{
    start();
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
    EXPECT_TRUE(controller->session()->isRunning());
    EXPECT_TRUE(recordButton->isEnabled()) << "the running flag's observer enables the button";
    // Three inputs once configuration has succeeded.
    EXPECT_EQ(controller->session()->inputs().size(), 3u);

    // Stops the session on its own queue, in order with other session work. runUntilIdle then lets
    // the running-flag observer disable the button.
    controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
    runUntilIdle();
    EXPECT_FALSE(recordButton->isEnabled());
}

// Asked for the first time, the user answers later: the session starts at once without inputs and
// again configured after the answer, with every observer registered twice.
TEST_F(SessionLifecycleTest, AUserAskedForCameraAccessGetsEveryObserverTwice)
{
    // An undetermined camera permission makes setupCamera ask. The scripted prompter answers yes,
    // so the answer arrives after the session has already started once.
    Phone::shared().controls().setPermission(PrivacyService::camera, AuthorizationStatus::notDetermined);
    auto prompter = std::make_shared<ScriptedPermissionPrompter>(ScriptedPermissionPrompter::Policy::alwaysAllow);
    Phone::shared().privacyStore()->setPrompter(prompter);
    controller->setupCamera();
    ASSERT_TRUE(eventually([&] { return controller->session()->inputs().size() == 3 && controller->session()->isRunning(); }));
    // Drains the session queue so both rounds of observer registration are done before the
    // interruption is posted.
    ASSERT_TRUE(waitForQueue(*controller->sessionQueue()));

    postInterruption(2);
    EXPECT_EQ(linesEqualTo("Capture session was interrupted (audio device is in use by another client)"), 2u);
}

// Every interruption stops the cameras, so each finishes the recording at once; the background's
// own reason leaves that to the background reaction.
TEST_F(SessionLifecycleTest, InterruptionsPrintTheirReasonAndFinishAndSaveTheRecording)
{
    // Each case gives an interruption reason, the exact line it must print, and whether the
    // interruption itself finishes the recording. Reason 1 leaves the recording running until the
    // interruption ends.
    struct Case {
        int reason;
        const char* line;
        bool finishes;
    } cases[] = {
        { 1, "Capture session was interrupted (video device is not available in the background)", false },
        { 2, "Capture session was interrupted (audio device is in use by another client)", true },
        { 3, "Capture session was interrupted (video device is in use by another client)", true },
        { 4, "Capture session was interrupted (video device is not available with multiple foreground apps)", true },
        { 5, "Capture session was interrupted (video device is not available due to system pressure)", true },
        { 9, "Capture session was interrupted (unknown (9)", true },
    };
    start();
    // Running count of assets the library should hold. Each case adds exactly one, either at the
    // interruption or at its end.
    size_t saved = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each case can start a fresh recording because the previous case finished its own one,
        // either at the interruption or when the interruption ended.
        startRecording();
        runSeconds(0.3);
        postInterruption(c.reason);
        // Waited on so that work queued on the data output queue by the interruption has run
        // before the checks.
        ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
        EXPECT_EQ(linesEqualTo(c.line), 1u);
        // The expectation is equivalent to "stopped recording == this reason finishes".
        EXPECT_EQ(!controller->movieRecorder()->isRecording(), c.finishes);
        if (c.finishes) {
            ASSERT_TRUE(backgroundTasksEnded());
            EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), ++saved);
            EXPECT_EQ(recordButtonImage(), "startRecord");
            EXPECT_TRUE(timeBottomLabel->isHidden());
        } else {
            EXPECT_EQ(recordButtonImage(), "stopRecord");
        }
        // Posted by hand, the interruption ends by hand too.
        NotificationCenter::defaultCenter().post(CaptureMultiCamSession::interruptionEndedNotification, controller->session().get(), {});
        ASSERT_TRUE(backgroundTasksEnded());
        EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), c.finishes ? saved : ++saved);
    }
}

// The phone interrupts the session during a recording as the host's `interrupt` does (another
// client takes the audio device): the preview dims and says why, the movie ends with the time the
// screen showed, and nothing counts or films until the interruption ends.
TEST_F(SessionLifecycleTest, AnInterruptionDuringARecordingPausesThePreviewAndShowsTheRecordingFinished)
{
    start();
    std::shared_ptr<View> dimming;
    // Looks only among the controller view's direct subviews, by identifier.
    for (auto& view : controller->view()->subviews()) {
        if (view->identifier() == "interruptionView")
            dimming = view;
    }
    ASSERT_TRUE(dimming);
    EXPECT_TRUE(dimming->isHidden());
    startRecording();
    runSeconds(2.5);
    // The label shows whole seconds, so 2.5 s of recording reads "00:02".
    ASSERT_EQ(timeBottomLabel->text(), "00:02");

    // Unlike the hand-posted notifications above, the phone's own interruption also pauses the
    // devices. backgroundTasksEnded means the finished movie has been saved.
    ASSERT_TRUE(Phone::shared().controls().interruptSession(InterruptionReason::audioDeviceInUseByAnotherClient));
    ASSERT_TRUE(backgroundTasksEnded());
    // Five further seconds show that neither the timer nor any new recording advances while the
    // interruption lasts.
    runSeconds(5);
    EXPECT_TRUE(timeBottomLabel->isHidden());
    EXPECT_EQ(controller->timeSec(), 0) << "the timer stopped with the recording";
    EXPECT_EQ(recordButtonImage(), "startRecord");
    EXPECT_FALSE(recordButton->isEnabled()) << "nothing can be filmed while the camera is paused";
    EXPECT_FALSE(controller->photoButton.lock()->isEnabled());
    // A tap on a disabled control is reported as disabled, not delivered, so nothing can start a
    // recording.
    EXPECT_EQ(UserInput::tap(recordButton), UserInput::Outcome::disabled);

    // The dump is checked as well as the view objects, so the dimming view and label must be
    // visible in the dumped state too.
    auto tree = ViewTreeDump::dump(*controller->view());
    auto found = findDumped(tree, "interruptionView");
    ASSERT_TRUE(found);
    EXPECT_FALSE((*found)["hidden"].get<bool>());
    auto label = findDumped(tree, "interruptionLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["text"], "Camera paused\nAudio device is in use by another client");
    EXPECT_EQ(dimming->frame(), controller->fullScreenView->frame());

    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto movie = probeMovie(assets.front().filePath());
    ASSERT_TRUE(movie && movie->video());
    // The movie should last about as long as the 2.5 s the timer counted, give or take 0.2 s.
    EXPECT_NEAR(movie->video()->endSeconds - movie->video()->startSeconds, 2.5, 0.2) << "the movie ends where the timer stopped";

    ASSERT_TRUE(Phone::shared().controls().endInterruption());
    // 0.2 s lets the end of the interruption reach the views before the dimming and the buttons
    // are checked.
    runSeconds(0.2);
    EXPECT_TRUE(dimming->isHidden());
    EXPECT_TRUE(recordButton->isEnabled());
    EXPECT_TRUE(controller->photoButton.lock()->isEnabled());
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 1u);
    // Asserts that recording works again after the interruption.
    startRecording();
}

// Another application takes the back camera: the phone interrupts the session, and the movie
// recorded so far lands in the library.
TEST_F(SessionLifecycleTest, AnotherApplicationTakingTheCameraSavesTheRecording)
{
    start();
    startRecording();
    runSeconds(0.5);
    // The phone reports taking the back camera as the video device being used by another client,
    // which the next checks rely on.
    ASSERT_TRUE(Phone::shared().controls().takeCamera(CameraPosition::back));
    ASSERT_TRUE(backgroundTasksEnded());
    EXPECT_EQ(linesEqualTo("Capture session was interrupted (video device is in use by another client)"), 1u);
    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto movie = probeMovie(assets.front().filePath());
    ASSERT_TRUE(movie && movie->video());
    // Half a second at the 30 fps this file measures elsewhere is about 15 frames, and 13 leaves
    // room for start-up.
    EXPECT_GE(movie->video()->decodedFrames, 13);
    EXPECT_EQ(recordButtonImage(), "startRecord");

    // Its end finishes nothing more: there is no recording.
    ASSERT_TRUE(Phone::shared().controls().returnCamera(CameraPosition::back));
    runUntilIdle();
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 1u);
}

// A recording in progress when the app enters the background is finished and saved, and rendering
// stops until the foreground.
TEST_F(SessionLifecycleTest, TheBackgroundFinishesAndSavesTheRecordingAndStopsRenderingUntilTheForeground)
{
    start();
    startRecording();
    runSeconds(0.5);
    ASSERT_TRUE(Phone::shared().controls().enterBackground());
    // The background reaction runs on the data output queue, so it is drained before the movie and
    // recorder state are checked.
    ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
    ASSERT_TRUE(backgroundTasksEnded());
    EXPECT_EQ(PhotoLibrary::shared()->fetchAssets().size(), 1u);
    // The movie has left the temporary folder once it is saved, so no leftover file remains.
    EXPECT_TRUE(moviesInTemporaryFolder().empty());
    EXPECT_EQ(recordButtonImage(), "startRecord");
    EXPECT_TRUE(timeBottomLabel->isHidden());
    EXPECT_EQ(controller->timeSec(), 0);
    // The rendering state belongs to the data output queue, so it is read there rather than from
    // the test thread.
    EXPECT_FALSE(onDataOutputQueue<bool>([&] { return controller->renderingEnabled(); }));
    EXPECT_FALSE(onDataOutputQueue<bool>([&] { return controller->videoMixer().isPrepared(); }));
    EXPECT_FALSE(onDataOutputQueue<bool>([&] { return bool(controller->currentPiPSampleBuffer()); }));

    ASSERT_TRUE(Phone::shared().controls().enterForeground());
    ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
    EXPECT_TRUE(onDataOutputQueue<bool>([&] { return controller->renderingEnabled(); }));
    // The mixer is prepared again only once new frames are composed, which takes a little running
    // time after the foreground.
    runSeconds(0.2);
    EXPECT_TRUE(onDataOutputQueue<bool>([&] { return controller->videoMixer().isPrepared(); })) << "composing again";
}

TEST_F(SessionLifecycleTest, AMediaServicesResetRestartsTheSessionAndOtherErrorsAreOnlyPrinted)
{
    start();
    // A runtime error that is not the media-services reset is only printed, and the session is
    // left stopped.
    Phone::shared().controls().postRuntimeError(-11800);
    ASSERT_TRUE(waitForQueue(*controller->sessionQueue()));
    EXPECT_FALSE(controller->session()->isRunning());
    EXPECT_EQ(linesEqualTo("Capture session runtime error: The operation could not be completed (error -11800)"), 1u);

    // Restarted by hand so the reset error below has a running session to restart.
    controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
    // The reset error is printed too, and the session is restarted on the session queue, so it
    // still runs afterwards.
    Phone::shared().controls().postRuntimeError(RuntimeError::mediaServicesWereReset);
    ASSERT_TRUE(waitForQueue(*controller->sessionQueue()));
    EXPECT_EQ(linesEqualTo("Capture session runtime error: The operation could not be completed (error -11819)"), 1u);
    EXPECT_TRUE(controller->session()->isRunning());
    runUntilIdle();
    // runUntilIdle lets the running-flag observer re-enable the button.
    EXPECT_TRUE(recordButton->isEnabled());
}

TEST_F(SessionLifecycleTest, SeriousPressureWhileIdleThrottlesTheBackCameraForGood)
{
    start();
    // At serious pressure while idle, the back camera is limited to frame durations between 1/20 s
    // and 1/15 s, that is 15 to 20 fps.
    Phone::shared().controls().setSystemPressure(SystemPressureLevel::serious, SystemPressureFactor::systemTemperature);
    EXPECT_EQ(linesEqualTo("WARNING: Reached elevated system pressure level: serious. Throttling frame rate."), 1u);
    auto device = controller->backCameraDeviceInput().value()->device();
    EXPECT_EQ(device->activeVideoMinFrameDuration(), MediaTime::make(1, 20));
    EXPECT_EQ(device->activeVideoMaxFrameDuration(), MediaTime::make(1, 15));

    Phone::shared().controls().setSystemPressure(SystemPressureLevel::nominal);
    // Nominal pressure does not lift the limit, so a 2 s recording still runs at 15 to 20 fps.
    auto times = recordedFrameTimes(2);
    ASSERT_GE(times.size(), 20u);
    double rate = framesPerSecond(times);
    // The 15 to 20 fps bounds are widened by half a frame for timestamp jitter.
    EXPECT_GE(rate, 14.5);
    EXPECT_LE(rate, 20.5);
}

TEST_F(SessionLifecycleTest, PressureDuringARecordingChangesNothingAndShutdownIsOnlyPrinted)
{
    start();
    startRecording();
    // While recording, even critical pressure neither throttles nor prints the warning.
    Phone::shared().controls().setSystemPressure(SystemPressureLevel::critical);
    EXPECT_EQ(linesEqualTo("WARNING: Reached elevated system pressure level: critical. Throttling frame rate."), 0u);
    runSeconds(1);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_TRUE(backgroundTasksEnded());
    auto movie = probeMovie(PhotoLibrary::shared()->fetchAssets().at(0).filePath(), nullptr, true);
    ASSERT_TRUE(movie);
    // The movie's frames stay at the unthrottled 30 fps, within 1 fps.
    EXPECT_NEAR(framesPerSecond([&] {
        std::vector<double> times;
        for (auto& frame : movie->videoFrames)
            times.push_back(frame.seconds);
        return times;
    }()), 30, 1);

    Phone::shared().controls().setSystemPressure(SystemPressureLevel::fair);
    // Shutdown, unlike the lower levels, prints that the session stopped. The critical warning is
    // still never printed.
    Phone::shared().controls().setSystemPressure(SystemPressureLevel::shutdown);
    EXPECT_EQ(linesEqualTo("Session stopped running due to system pressure level."), 1u);
    EXPECT_EQ(linesEqualTo("WARNING: Reached elevated system pressure level: critical. Throttling frame rate."), 0u);
}
