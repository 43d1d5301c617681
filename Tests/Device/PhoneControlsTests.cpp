/*
 * Tests for the shared phone's controls: each control first changes the phone's state and then
 * notifies subscribers, while a repeated or impossible request prints one console line and
 * notifies nobody. EventLog subscribes to every event list and records each notification together
 * with the state the phone reports at that moment, so the order of change and notice can be
 * checked. The fixture creates a log up front and must create a new one after each reset, because
 * a reset drops every observer. Further tests cover reset to a given profile, dropped tokens, a
 * control pulled from inside a notification, and controls from two threads.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Tests/Support/KitTest.hpp"

#include <functional>
#include <thread>

namespace {

using kit::ApplicationState;
using kit::CameraPosition;
using kit::InterruptionReason;
using kit::SystemPressureLevel;

// Names each transition for log lines. The trailing "?" covers values outside the four cases.
std::string transitionName(kit::ApplicationTransition transition)
{
    switch (transition) {
    case kit::ApplicationTransition::willResignActive:
        return "willResignActive";
    case kit::ApplicationTransition::didEnterBackground:
        return "didEnterBackground";
    case kit::ApplicationTransition::willEnterForeground:
        return "willEnterForeground";
    case kit::ApplicationTransition::didBecomeActive:
        return "didBecomeActive";
    }
    return "?";
}

// Subscribes to every list of the phone and writes what it hears as one log, with the state the
// phone reports at that moment where it matters.
class EventLog {
public:
    // Each observer reads the phone's current state while handling, so "orientation 3 reads 3"
    // proves the state changed before the notice went out. The disk line says "unlimited" when no
    // byte count is set, and appends "full" when isFull() holds.
    EventLog()
    {
        auto& phone = kit::Phone::shared();
        auto& events = phone.events();
        tokens = {
            events.orientationChanged.subscribe([&](kit::DeviceOrientation o) { log("orientation " + std::to_string(int(o)) + " reads " + std::to_string(int(phone.orientation()))); }),
            events.applicationTransitions.subscribe([&](kit::ApplicationTransition t) { log(transitionName(t) + " in state " + std::to_string(int(phone.applicationState()))); }),
            events.sessionWasInterrupted.subscribe([&](InterruptionReason r) { log("interrupted " + std::to_string(int(r))); }),
            events.sessionInterruptionEnded.subscribe([&](InterruptionReason r) { log("interruption ended " + std::to_string(int(r))); }),
            events.runtimeErrors.subscribe([&](kit::RuntimeError e) { log("runtime error " + std::to_string(e.code)); }),
            events.systemPressureChanged.subscribe([&](kit::SystemPressureState s) { log("pressure " + std::to_string(int(s.level)) + " factors " + std::to_string(s.factors)); }),
            events.cameraAvailabilityChanged.subscribe([&](kit::CameraAvailability a) { log("camera " + std::to_string(int(a.position)) + (a.available ? " available" : " taken")); }),
            events.diskSpaceChanged.subscribe([&](kit::DiskSpace d) { log(d.bytesAvailable ? "disk " + std::to_string(*d.bytesAvailable) + (d.isFull() ? " full" : "") : "disk unlimited"); }),
        };
    }

    // Controls are serialized, so the observers never run at once and need no lock of their own.
    void log(std::string line) { lines.push_back(std::move(line)); }
    // Returns the lines and empties the log, so each call sees only what came after the previous
    // one.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    // Holding the tokens keeps the observers subscribed. Clearing this vector ends them, as a test
    // below shows.
    std::vector<std::shared_ptr<kit::ObservationToken>> tokens;
    std::vector<std::string> lines;
};

class PhoneControlsTest : public kit::testing::KitTest {
protected:
    kit::PhoneControls& controls() { return kit::Phone::shared().controls(); }
    std::vector<std::string> takeLog() { return m_events->take(); }
    // After a reset, which drops every observer.
    void subscribeAgain() { m_events = std::make_unique<EventLog>(); }

    // Built with the fixture, so every test starts already subscribed.
    std::unique_ptr<EventLog> m_events = std::make_unique<EventLog>();
};

TEST_F(PhoneControlsTest, EachControlChangesTheStateAndThenNotifies)
{
    using Log = std::vector<std::string>;
    // Each case works on a freshly reset phone and compares notifications and console lines in
    // order. A control repeated with the same value, such as a second identical rotation, pressure
    // level or fillDisk, is silent. Backgrounding logs state 1 and then state 2, then starts an
    // interruption (1). Foregrounding ends that interruption before didBecomeActive. Pressure logs
    // 3 for two factors combined as bits (1 | 2). It interrupts with 5 at shutdown, after the
    // pressure notice, and ends that interruption when pressure falls to critical. 1 << 20 logs as
    // 1048576.
    const struct {
        const char* name;
        std::function<void(kit::PhoneControls&)> pull;
        Log expected;
        Log console;
    } cases[] = {
        { "turn the phone", [](auto& c) { c.rotate(kit::DeviceOrientation::landscapeLeft); c.rotate(kit::DeviceOrientation::landscapeLeft); c.rotate(kit::DeviceOrientation::faceDown); },
            { "orientation 3 reads 3", "orientation 6 reads 6" }, {} },
        { "background and foreground", [](auto& c) { c.enterBackground(); c.enterBackground(); c.enterForeground(); c.enterForeground(); },
            { "willResignActive in state 1", "didEnterBackground in state 2", "interrupted 1",
                "willEnterForeground in state 1", "interruption ended 1", "didBecomeActive in state 0" },
            { "PhoneControls: the application is in the background already", "PhoneControls: the application is not in the background" } },
        { "one interruption at a time", [](auto& c) {
             // Ending an interruption when none is open only prints. A second interruption, even
             // with another reason, is refused, and the message names the open reason, 2.
             c.endInterruption();
             c.interruptSession(InterruptionReason::audioDeviceInUseByAnotherClient);
             c.interruptSession(InterruptionReason::audioDeviceInUseByAnotherClient);
             c.interruptSession(InterruptionReason::videoDeviceInUseByAnotherClient);
             c.endInterruption(); },
            { "interrupted 2", "interruption ended 2" },
            { "PhoneControls: no interruption to end", "PhoneControls: the session is interrupted already (reason 2)" } },
        { "coming back does not end another reason's interruption", [](auto& c) {
             // With reason 4 already open, backgrounding adds no interruption and foregrounding
             // ends none.
             c.interruptSession(InterruptionReason::videoDeviceNotAvailableWithMultipleForegroundApps);
             c.enterBackground();
             c.enterForeground(); },
            { "interrupted 4", "willResignActive in state 1", "didEnterBackground in state 2", "willEnterForeground in state 1", "didBecomeActive in state 0" }, {} },
        { "pressure up to shutdown and down again", [](auto& c) {
             c.setSystemPressure(SystemPressureLevel::serious, kit::SystemPressureFactor::systemTemperature);
             c.setSystemPressure(SystemPressureLevel::serious, kit::SystemPressureFactor::systemTemperature);
             c.setSystemPressure(SystemPressureLevel::shutdown, kit::SystemPressureFactor::systemTemperature | kit::SystemPressureFactor::peakPower);
             c.setSystemPressure(SystemPressureLevel::critical, kit::SystemPressureFactor::systemTemperature);
             c.setSystemPressure(SystemPressureLevel::nominal); },
            { "pressure 2 factors 1", "pressure 4 factors 3", "interrupted 5", "pressure 3 factors 1", "interruption ended 5", "pressure 0 factors 0" }, {} },
        { "media services fail", [](auto& c) { c.postRuntimeError(kit::RuntimeError::mediaServicesWereReset); },
            { "runtime error -11819" }, {} },
        { "another client takes a camera", [](auto& c) {
             // Taking a taken camera, returning an available one, and naming a position the
             // profile lacks all print instead of notifying.
             c.takeCamera(CameraPosition::front);
             c.takeCamera(CameraPosition::front);
             c.returnCamera(CameraPosition::front);
             c.returnCamera(CameraPosition::back);
             c.takeCamera(CameraPosition::unspecified); },
            { "camera 2 taken", "camera 2 available" },
            { "PhoneControls: the front camera is taken already", "PhoneControls: the back camera is available already", "PhoneControls: the phone has no unspecified camera" } },
        { "the disk fills", [](auto& c) { c.setAvailableDiskSpace(1 << 20); c.fillDisk(); c.fillDisk(); c.setAvailableDiskSpace(std::nullopt); },
            { "disk 1048576", "disk 0 full", "disk unlimited" }, {} },
    };
    for (auto& c : cases) {
        // Reset first, then subscribe again and clear the console, so each case sees only its own
        // output.
        kit::Phone::shared().reset();
        subscribeAgain();
        console().clear();
        c.pull(controls());
        EXPECT_EQ(takeLog(), c.expected) << c.name;
        EXPECT_EQ(consoleLines(), c.console) << c.name;
    }
}

TEST_F(PhoneControlsTest, TheStateReadsWhatTheControlsLeft)
{
    auto& phone = kit::Phone::shared();
    EXPECT_EQ(phone.orientation(), kit::DeviceOrientation::portrait);
    EXPECT_EQ(phone.applicationState(), ApplicationState::active);
    EXPECT_TRUE(phone.isCameraAvailable(CameraPosition::back));

    // Backgrounding leaves an interruption open with the background reason. Taking the back camera
    // leaves the front one available.
    controls().enterBackground();
    controls().takeCamera(CameraPosition::back);
    controls().setSystemPressure(SystemPressureLevel::fair, kit::SystemPressureFactor::cameraTemperature);
    controls().fillDisk();
    EXPECT_EQ(phone.applicationState(), ApplicationState::background);
    EXPECT_EQ(phone.interruption(), InterruptionReason::videoDeviceNotAvailableInBackground);
    EXPECT_FALSE(phone.isCameraAvailable(CameraPosition::back));
    EXPECT_TRUE(phone.isCameraAvailable(CameraPosition::front));
    EXPECT_EQ(phone.systemPressure(), (kit::SystemPressureState { SystemPressureLevel::fair, kit::SystemPressureFactor::cameraTemperature }));
    EXPECT_TRUE(phone.diskSpace().isFull());

    // A reset is a phone just switched on, with the profile it is given.
    auto frontOnly = kit::DeviceProfile::defaultProfile();
    // Dropping the first camera removes the back one, as the checks below confirm.
    frontOnly.cameras.erase(frontOnly.cameras.begin());
    phone.reset(frontOnly);
    EXPECT_EQ(phone.applicationState(), ApplicationState::active);
    EXPECT_EQ(phone.interruption(), std::nullopt);
    EXPECT_EQ(phone.systemPressure(), kit::SystemPressureState {});
    // After a reset no byte count is set, so the disk reads as unlimited.
    EXPECT_FALSE(phone.diskSpace().bytesAvailable);
    EXPECT_FALSE(phone.isCameraAvailable(CameraPosition::back));
    EXPECT_EQ(phone.profile()->cameras.size(), 1u);
    // Taking a camera that the profile does not have fails and returns false.
    EXPECT_FALSE(controls().takeCamera(CameraPosition::back));
}

TEST_F(PhoneControlsTest, AResetAndADroppedTokenStopNotifications)
{
    controls().rotate(kit::DeviceOrientation::landscapeLeft);
    // With the tokens gone, the second rotation reaches no observer.
    m_events->tokens.clear();
    controls().rotate(kit::DeviceOrientation::portrait);
    EXPECT_EQ(takeLog(), std::vector<std::string> { "orientation 3 reads 3" });

    int heard = 0;
    auto token = kit::Phone::shared().events().runtimeErrors.subscribe([&](kit::RuntimeError) { ++heard; });
    // The reset drops this observer even though its token is still held.
    kit::Phone::shared().reset();
    controls().postRuntimeError(kit::RuntimeError::mediaServicesWereReset);
    EXPECT_EQ(heard, 0);
}

TEST_F(PhoneControlsTest, AnObserverMayPullAnotherControlAndControlsFromSeveralThreadsKeepTheirOrder)
{
    // The session stops itself when the back camera goes: a control from inside a notification.
    auto& events = kit::Phone::shared().events();
    // A control pulled inside a notification runs after the outer change, and its notice is logged
    // after the outer one. The nested call must not block on the control already running.
    auto reaction = events.cameraAvailabilityChanged.subscribe([&](kit::CameraAvailability a) {
        if (!a.available)
            controls().interruptSession(InterruptionReason::videoDeviceInUseByAnotherClient);
    });
    controls().takeCamera(CameraPosition::back);
    EXPECT_EQ(takeLog(), (std::vector<std::string> { "camera 1 taken", "interrupted 3" }));

    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The two threads set opposite orientations on each iteration, so successive calls keep
        // changing the value and notifying.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                controls().rotate(i % 2 == t ? kit::DeviceOrientation::landscapeLeft : kit::DeviceOrientation::portrait);
        });
    }
    // After the join, each line "orientation N reads M" has its digits at offsets 12 and 20, and
    // these must be equal.
    for (auto& thread : threads)
        thread.join();
    // Serialized controls: each notification reads the state its own change left.
    for (auto& line : takeLog())
        EXPECT_EQ(line.substr(12, 1), line.substr(20, 1)) << line;
}

}
