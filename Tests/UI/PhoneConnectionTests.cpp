/*
 * Drives the simulated phone through its controls and checks that the shared Application and
 * Device hear about it through an open PhoneConnection. The fixture resets both shared objects
 * before and after each test so no state carries over. It records the names of the four lifecycle
 * notifications and the orientation notification into posted. Control calls take effect only when
 * the main queue runs, which runUntilIdle does, and dropping the connection stops the forwarding.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

namespace {

class PhoneConnectionTest : public kit::testing::KitTest {
protected:
    PhoneConnectionTest()
    {
        kit::Application::shared().reset();
        kit::Device::current().reset();
        // Each observer appends the notification's name, so posted records both which were sent
        // and in what order.
        for (auto* name : { kit::Application::willResignActiveNotification, kit::Application::didEnterBackgroundNotification,
                 kit::Application::willEnterForegroundNotification, kit::Application::didBecomeActiveNotification, kit::Device::orientationDidChangeNotification }) {
            kit::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const kit::Notification& note) { posted.push_back(note.name); });
        }
    }

    ~PhoneConnectionTest() override
    {
        kit::Application::shared().reset();
        kit::Device::current().reset();
    }

    // Members are built before the constructor body registers the observers, so posted already
    // exists when any of them can fire.
    std::unique_ptr<kit::PhoneConnection> connection = kit::PhoneConnection::connect();
    std::vector<std::string> posted;
};

}

TEST_F(PhoneConnectionTest, TheApplicationHearsItsStepsToAndFromTheBackgroundOnTheMainQueue)
{
    auto& controls = kit::Phone::shared().controls();
    controls.enterBackground();
    EXPECT_TRUE(posted.empty()); // not before the main queue runs
    runUntilIdle();
    EXPECT_EQ(kit::Application::shared().applicationState(), kit::Application::State::background);
    controls.enterForeground();
    runUntilIdle();
    EXPECT_EQ(kit::Application::shared().applicationState(), kit::Application::State::active);
    // The background trip passes through inactive both ways, giving four notifications in this
    // order.
    EXPECT_EQ(posted, (std::vector<std::string> { kit::Application::willResignActiveNotification, kit::Application::didEnterBackgroundNotification,
                          kit::Application::willEnterForegroundNotification, kit::Application::didBecomeActiveNotification }));
}

TEST_F(PhoneConnectionTest, TurningThePhoneTurnsTheDevice)
{
    // Without this call the device would neither report nor announce a new orientation, as the
    // orientation test in the application tests shows.
    kit::Device::current().beginGeneratingDeviceOrientationNotifications();
    kit::Phone::shared().controls().rotate(kit::DeviceOrientation::landscapeLeft);
    runUntilIdle();
    EXPECT_EQ(kit::Device::current().orientation(), kit::DeviceOrientation::landscapeLeft);
    EXPECT_EQ(posted, std::vector<std::string> { kit::Device::orientationDidChangeNotification });

    connection.reset(); // a host that let go hears nothing more
    kit::Phone::shared().controls().rotate(kit::DeviceOrientation::portrait);
    runUntilIdle();
    // The orientation stays at the last value forwarded before the connection was dropped.
    EXPECT_EQ(kit::Device::current().orientation(), kit::DeviceOrientation::landscapeLeft);
}
