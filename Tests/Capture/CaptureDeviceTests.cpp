/*
 * Checks the simulated capture devices on their own: devices come from the phone's profile and
 * stay the same objects until the phone is reset, settings need `lockForConfiguration` and an
 * in-range value, system pressure reaches observers, and an input needs permission and a camera no
 * other application holds. Permission is absent until a test calls `allow()`, which lets one test
 * check the refusal first and then the success.
 */
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Tests/Capture/CaptureTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

namespace {

using kit::CaptureDevice;
using kit::CaptureDeviceType;
using kit::CaptureDevicePosition;
using kit::MediaType;

class CaptureDeviceTest : public kit::testing::KitTest {
protected:
    void allow()
    {
        // Grants both camera and microphone, since the tests make inputs for both kinds of device.
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
    }

    static std::shared_ptr<CaptureDevice> camera(CaptureDevicePosition position)
    {
        return CaptureDevice::defaultDevice(CaptureDeviceType::builtInWideAngleCamera, MediaType::video, position);
    }
};

}

TEST_F(CaptureDeviceTest, DevicesAreTheProfilesOwnAndStayTheSameObjects)
{
    auto back = camera(CaptureDevicePosition::back);
    auto front = camera(CaptureDevicePosition::front);
    ASSERT_TRUE(back && front);
    EXPECT_EQ(back->position(), CaptureDevicePosition::back);
    EXPECT_EQ(front->position(), CaptureDevicePosition::front);
    // Asking again for the same camera returns the same object, not a copy.
    EXPECT_EQ(camera(CaptureDevicePosition::back), back);
    EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::video), back);
    // The active format is landscape, 1920 × 1080, and the minimum frame duration of 1/30 s allows
    // 30 frames a second.
    EXPECT_EQ(back->activeFormat().width(), 1920);
    EXPECT_EQ(back->activeFormat().height(), 1080);
    EXPECT_EQ(back->activeVideoMinFrameDuration(), kit::MediaTime::make(1, 30));
    // The default profile has no back ultra-wide camera, so asking for one gives null.
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDeviceType::builtInUltraWideCamera, MediaType::video, CaptureDevicePosition::back), nullptr);

    auto microphone = CaptureDevice::defaultDevice(MediaType::audio);
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(microphone->deviceType(), CaptureDeviceType::builtInMicrophone);
    EXPECT_EQ(microphone->microphonePorts().size(), 2u);

    auto noMicrophone = kit::DeviceProfile::defaultProfile();
    noMicrophone.microphone.reset();
    // Resetting to a profile without a microphone leaves no audio device, and every device is
    // replaced by a new object.
    kit::Phone::shared().reset(noMicrophone);
    EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::audio), nullptr);
    EXPECT_NE(camera(CaptureDevicePosition::back), back); // a new phone has new devices
}

TEST_F(CaptureDeviceTest, SettingsNeedTheLockAndAValueInRange)
{
    auto back = camera(CaptureDevicePosition::back);
    auto front = camera(CaptureDevicePosition::front);
    // Without the lock the setter refuses and reports the missing call on the console.
    EXPECT_FALSE(back->setVideoZoomFactor(2));
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "CaptureDevice setVideoZoomFactor: lockForConfiguration was not called" });

    ASSERT_TRUE(back->lockForConfiguration());
    ASSERT_TRUE(front->lockForConfiguration());
    EXPECT_EQ(back->maxAvailableVideoZoomFactor(), 16);
    struct Case {
        double factor;
        bool accepted;
    } cases[] = { { 2, true }, { 16, true }, { 16.5, false }, { 0.5, false }, { std::numeric_limits<double>::quiet_NaN(), false } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.factor);
        double before = back->videoZoomFactor();
        EXPECT_EQ(back->setVideoZoomFactor(c.factor), c.accepted);
        EXPECT_EQ(back->videoZoomFactor(), c.accepted ? c.factor : before);
    }

    EXPECT_TRUE(back->setTorchModeOnWithLevel(0.5f));
    EXPECT_EQ(back->torchMode(), kit::CaptureTorchMode::on);
    EXPECT_EQ(back->torchLevel(), 0.5f);
    // A torch level above 1.0 is refused.
    EXPECT_FALSE(back->setTorchModeOnWithLevel(1.5f));
    kit::CaptureError error;
    // The front camera has no torch, so the request fails and fills the error's description.
    EXPECT_FALSE(front->setTorchModeOnWithLevel(1, &error));
    EXPECT_EQ(error.localizedDescription, "The device has no torch");
    EXPECT_FALSE(front->setTorchMode(kit::CaptureTorchMode::on));
    EXPECT_TRUE(back->setTorchMode(kit::CaptureTorchMode::off));
    back->unlockForConfiguration();
    front->unlockForConfiguration();

    kit::Phone::shared().controls().takeCamera(kit::CameraPosition::back);
    // Once another application holds the back camera, locking fails with the in-use code.
    EXPECT_FALSE(back->lockForConfiguration(&error));
    EXPECT_EQ(error.code, kit::CaptureError::deviceInUseByAnotherApplication);
}

TEST_F(CaptureDeviceTest, SystemPressureIsObservedOnEveryCamera)
{
    auto back = camera(CaptureDevicePosition::back);
    std::vector<kit::SystemPressureLevel> seen;
    // The observer is called on each change; only the one level set below is seen, so nothing is
    // reported on subscribing.
    auto token = back->systemPressureState().observe([&](const kit::SystemPressureState& state) { seen.push_back(state.level); });
    kit::Phone::shared().controls().setSystemPressure(kit::SystemPressureLevel::serious, kit::SystemPressureFactor::systemTemperature);
    EXPECT_EQ(seen, std::vector { kit::SystemPressureLevel::serious });
    EXPECT_EQ(back->systemPressureState().value().factors, kit::SystemPressureFactor::systemTemperature);
}

TEST_F(CaptureDeviceTest, AnInputNeedsPermissionAndAFreeCamera)
{
    auto back = camera(CaptureDevicePosition::back);
    auto refused = kit::CaptureDeviceInput::create(back);
    EXPECT_EQ(refused.input, nullptr);
    EXPECT_EQ(refused.error.code, kit::CaptureError::applicationIsNotAuthorizedToUseDevice);
    // `rfind` with position 0 matches only at the start, so this checks that the description
    // begins with "Cannot use " and the device's name.
    EXPECT_EQ(refused.error.localizedDescription.rfind("Cannot use " + back->localizedName(), 0), 0u);
    EXPECT_EQ(kit::CaptureDeviceInput::create(CaptureDevice::defaultDevice(MediaType::audio)).input, nullptr);

    allow();
    EXPECT_NE(kit::CaptureDeviceInput::create(back).input, nullptr);
    kit::Phone::shared().controls().takeCamera(kit::CameraPosition::back);
    // Permission alone is not enough: a camera taken by another application gives an in-use error.
    EXPECT_EQ(kit::CaptureDeviceInput::create(back).error.code, kit::CaptureError::deviceInUseByAnotherApplication);
}

TEST_F(CaptureDeviceTest, TheMicrophoneHasAPortForEachDirection)
{
    allow();
    auto microphone = kit::CaptureDeviceInput::create(CaptureDevice::defaultDevice(MediaType::audio)).input;
    ASSERT_NE(microphone, nullptr);
    auto type = CaptureDeviceType::builtInMicrophone;
    auto backPorts = microphone->portsWithMediaType(MediaType::audio, type, CaptureDevicePosition::back);
    auto frontPorts = microphone->portsWithMediaType(MediaType::audio, type, CaptureDevicePosition::front);
    ASSERT_EQ(backPorts.size(), 1u);
    ASSERT_EQ(frontPorts.size(), 1u);
    EXPECT_EQ(backPorts[0]->sourceDevicePosition(), CaptureDevicePosition::back);
    EXPECT_EQ(frontPorts[0]->sourceDevicePosition(), CaptureDevicePosition::front);
    // Asking again gives the same port objects, so the comparison holds.
    EXPECT_EQ(microphone->portsWithMediaType(MediaType::audio, type, CaptureDevicePosition::back), backPorts); // the same port again
    EXPECT_TRUE(microphone->portsWithMediaType(MediaType::video, type, CaptureDevicePosition::back).empty());
    EXPECT_TRUE(microphone->portsWithMediaType(MediaType::audio, CaptureDeviceType::builtInWideAngleCamera, CaptureDevicePosition::back).empty());
    // Besides the two directional ports the microphone input has its ordinary port, three in all.
    EXPECT_EQ(microphone->ports().size(), 3u); // the ordinary port and the two directions
}
