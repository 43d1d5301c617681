#include "Tests/Capture/CaptureScreenTest.hpp"

#include <algorithm>
#include <string>

using namespace kit;
using namespace kit::testing;

namespace {

class MultitaskingTest : public CaptureScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    // The phone switched on again with the profile, its permissions granted and reconnected to the
    // application, as the host does at start.
    void usePhone(bool multitasking)
    {
        auto profile = DeviceProfile::defaultProfile();
        profile.multitaskingSupported = multitasking;
        Phone::shared().reset(profile);
        for (auto service : { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })
            Phone::shared().controls().setPermission(service, AuthorizationStatus::authorized);
        phoneConnection = PhoneConnection::connect();
    }
};

}

// A phone that multitasks lets a recording hold a background task, so that its movie is saved
// after the user leaves; one that does not gives none, and the recording runs without one. Either
// way, leaving the application stops the recording and its movie reaches the library.
TEST_P(MultitaskingTest, LeavingTheApplicationStopsTheRecordingAndSavesItsMovie)
{
    bool multitasking = GetParam();
    usePhone(multitasking);
    EXPECT_EQ(Device::current().isMultitaskingSupported(), multitasking);
    start();
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    runUntilIdle();
    ASSERT_TRUE(controller->movieRecorder() && controller->movieRecorder()->isRecording());
    EXPECT_EQ(recordButtonImage(), "stopRecord");
    runSeconds(0.5);
    EXPECT_EQ(Application::shared().backgroundTasks().size(), multitasking ? 1u : 0u);
    EXPECT_EQ(controller->backgroundRecordingID() != Application::invalidBackgroundTaskIdentifier, multitasking);

    ASSERT_TRUE(Phone::shared().controls().enterBackground());
    ASSERT_TRUE(eventually([] { return PhotoLibrary::shared()->fetchAssets().size() == 1; }));
    EXPECT_FALSE(controller->movieRecorder()->isRecording());
    EXPECT_EQ(recordButtonImage(), "startRecord");
    EXPECT_TRUE(timeBottomLabel->isHidden());
    EXPECT_TRUE(backgroundTasksEnded());
    auto lines = consoleLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](auto& line) { return line.starts_with("Can't end BackgroundTask"); }))
        << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Phones, MultitaskingTest, ::testing::Bool(), [](const auto& phone) { return std::string(phone.param ? "Multitasking" : "NoMultitasking"); });
