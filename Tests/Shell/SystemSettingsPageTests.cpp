#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Shell/ApplicationProcess.hpp"
#include "Kit/Shell/DesktopWindow.hpp"
#include "Kit/Shell/SystemPrompts.hpp"
#include "Kit/Shell/SystemSettingsPage.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Shell/OffscreenDesktop.hpp"
#include "Tests/Shell/ShellTestSupport.hpp"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

using namespace kit;
using namespace kit::testing;

namespace {

// The host, headless, running the test application, which opens the phone's settings page at its
// first launch; a script taps the page's rows by their titles, as a person reads them.
class SystemSettingsPageTest : public ShellTest {
protected:
    // Runs the steps, counting the application's launches. The test keeps no delegate, so that
    // an end that cannot release the application shows.
    int run(const std::string& steps)
    {
        launches = 0;
        std::vector<std::string> arguments { "duvik", "--headless", "--home", sandboxRoot().string(), "--script", writeScript(steps) };
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return applicationMain(int(arguments.size()), argv.data(), [this] {
            auto made = std::make_shared<TestApplicationDelegate>();
            // The first launch opens the page, as a "Restricted" alert's Settings button does.
            if (++launches == 1)
                made->afterLaunch = openSettings;
            return made;
        });
    }
    std::string writeScript(const std::string& steps)
    {
        auto path = sandboxRoot() / "steps.txt";
        std::ofstream(path) << steps;
        return path.string();
    }
    static void openSettings() { Application::shared().openURL(*URL::fromString(std::string(Application::openSettingsURLString) + "BundleID")); }
    static void set(PrivacyService service, AuthorizationStatus status) { Phone::shared().privacyStore()->setAuthorizationStatus(service, status); }
    static AuthorizationStatus status(PrivacyService service) { return Phone::shared().privacyStore()->authorizationStatus(service); }
    static std::string back() { return "\u2039 " + Bundle::main().applicationName(); }
    std::string relaunchLine(const std::string& why) const { return Bundle::main().applicationName() + " launched again: the system ended it when " + why; }

    int launches = 0;
};

}

// Each row changes its permission as the settings app does. Taking access away (Full to Limited
// included) ends the application and the way back launches it anew, releasing the old one;
// giving access, or any change of notifications, keeps the running application, which comes back
// to the foreground.
TEST_F(SystemSettingsPageTest, ARowChangesItsPermissionAndOnlyAWithdrawalRelaunches)
{
    struct Case {
        const char* title;
        PrivacyService service;
        AuthorizationStatus before;
        AuthorizationStatus after;
        const char* withdrawn; // the relaunch's reason, or none
    };
    const Case cases[] = {
        { "Camera", PrivacyService::camera, AuthorizationStatus::authorized, AuthorizationStatus::denied, "camera access was withdrawn" },
        { "Camera", PrivacyService::camera, AuthorizationStatus::denied, AuthorizationStatus::authorized, nullptr },
        { "Microphone", PrivacyService::microphone, AuthorizationStatus::notDetermined, AuthorizationStatus::authorized, nullptr },
        { "Notifications", PrivacyService::notifications, AuthorizationStatus::authorized, AuthorizationStatus::denied, nullptr },
        { "Limited Access", PrivacyService::photoLibrary, AuthorizationStatus::authorized, AuthorizationStatus::limited, "photo library access was withdrawn" },
        { "None", PrivacyService::photoLibrary, AuthorizationStatus::limited, AuthorizationStatus::denied, "photo library access was withdrawn" },
        { "Full Access", PrivacyService::photoLibrary, AuthorizationStatus::denied, AuthorizationStatus::authorized, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " from " + std::string(authorizationStatusName(c.before)));
        set(c.service, c.before);
        console().clear();
        ASSERT_EQ(run("tap " + std::string(c.title) + "\n"
                      "tap " + back() + "\n"
                      "wait 0.1\n"
                      "expect recordButton visible\n"),
            0)
            << ::testing::PrintToString(consoleLines());
        EXPECT_EQ(status(c.service), c.after);
        EXPECT_EQ(Application::shared().applicationState(), Application::State::active);
        if (c.withdrawn) {
            EXPECT_EQ(launches, 2);
            EXPECT_FALSE(printedContaining("still holds")) << "the ended application is released at once";
            EXPECT_TRUE(printed(relaunchLine(c.withdrawn))) << ::testing::PrintToString(consoleLines());
        } else {
            EXPECT_EQ(launches, 1);
            EXPECT_FALSE(printedContaining("launched again"));
        }
    }
}

// The page shows the store as it is when it opens, a switch's row selected when on and a choice's
// row when chosen; two withdrawals end the application once, and its next launch names both.
TEST_F(SystemSettingsPageTest, ThePageShowsTheStoreAndOneRelaunchNamesEveryWithdrawal)
{
    set(PrivacyService::camera, AuthorizationStatus::authorized);
    set(PrivacyService::microphone, AuthorizationStatus::authorized);
    set(PrivacyService::photoLibrary, AuthorizationStatus::limited);
    auto tree = sandboxRoot() / "page.json";
    ASSERT_EQ(run("dump " + tree.string() + "\n"
                  "tap Microphone\n"
                  "tap Camera\n"
                  "expect microphoneSwitch exists\n"
                  "tap " + back() + "\n"
                  "expect statusLabel exists\n"),
        0)
        << ::testing::PrintToString(consoleLines());
    EXPECT_EQ(launches, 2);
    EXPECT_TRUE(printed(relaunchLine("microphone access was withdrawn and camera access was withdrawn")));

    std::ifstream file(tree);
    auto dumped = nlohmann::json::parse(file);
    std::map<std::string, bool> selected;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& view) {
        if (view.contains("identifier") && view.contains("selected"))
            selected[view["identifier"].get<std::string>()] = view["selected"].get<bool>();
        if (view.contains("children"))
            for (auto& child : view["children"])
                visit(child);
    };
    visit(dumped);
    selected.erase("settingsBackButton");
    EXPECT_EQ(selected, (std::map<std::string, bool> { { "cameraSwitch", true }, { "microphoneSwitch", true }, { "notificationsSwitch", false },
                            { "photosNone", false }, { "photosLimited", true }, { "photosAll", false } }));
}

namespace {

// The same page in the desktop window, through SDL's offscreen display: drawn over the
// application and clicked where a person would click.
class SystemSettingsPageWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        OffscreenDesktop::use();
        Application::shared().reset();
        connection = PhoneConnection::connect();
        window = std::make_shared<Window>();
        desktop = DesktopWindow::create(window, SystemPrompts::create());
        ASSERT_TRUE(desktop) << ::testing::PrintToString(consoleLines());
        process = std::make_unique<ApplicationProcess>(
            window, [this] {
                delegate = std::make_shared<TestApplicationDelegate>();
                return delegate;
            },
            [this] { desktop->installURLHandler(); });
        page = std::make_shared<SystemSettingsPage>(*process);
        desktop->setSettingsPage(page);
        process->launch();
        ASSERT_TRUE(desktop->frame());
    }
    void TearDown() override
    {
        page.reset();
        process.reset();
        desktop.reset();
        OffscreenDesktop::drop();
    }

    void click(Point point) { OffscreenDesktop::click(*desktop, point); }
    // Two frames: the click's, and the one that draws what it changed.
    void clickAndDraw(Point point)
    {
        click(point);
        ASSERT_TRUE(desktop->frame());
        ASSERT_TRUE(desktop->frame());
    }
    static void openSettings() { Application::shared().openURL(*URL::fromString(std::string(Application::openSettingsURLString) + "BundleID")); }
    static Point centre(const View& v) { return v.convert(Point { v.bounds().midX(), v.bounds().midY() }, nullptr); }
    // What the window shows at a point of the screen, drawn at the window's own pixel size.
    Bitmap::Pixel shown(Point point) const
    {
        double scale = desktop->drawScale();
        return desktop->screen().pixel(int(point.x * scale), int(point.y * scale));
    }
    std::shared_ptr<View> onPage(const std::string& identifier) const { return ViewLookup::find(page->window(), identifier); }

    std::unique_ptr<PhoneConnection> connection;
    std::shared_ptr<Window> window;
    std::unique_ptr<DesktopWindow> desktop;
    std::unique_ptr<ApplicationProcess> process;
    std::shared_ptr<SystemSettingsPage> page;
};

}

// The application's settings address opens the page over it while it goes to the background; a
// click on the Camera row switches the camera on, its knob sliding right on screen; "‹ Duvik"
// brings the application back, on screen and in the foreground, with the camera it was given.
TEST_F(SystemSettingsPageWindowTest, ThePageIsDrawnOverTheApplicationAndAClickSwitchesTheCameraOn)
{
    Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::camera, AuthorizationStatus::denied);
    auto applicationPoint = Point { 200, 500 };
    auto applicationBlue = shown(applicationPoint);

    openSettings();
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(page->isOpen());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::background);
    auto covered = shown(applicationPoint);
    // The page's grey, where the application showed its blue.
    EXPECT_NEAR(covered.r, 242, 2);
    EXPECT_NEAR(covered.g, 242, 2);
    EXPECT_NEAR(covered.b, 247, 2);

    // Left in the switch's track: the white knob while off, the track's green once on.
    auto row = onPage("cameraSwitch");
    ASSERT_TRUE(row);
    auto rowFrame = row->frame();
    Point knobLeft { rowFrame.maxX() - 16 - 51 + 10, rowFrame.midY() };
    auto off = shown(knobLeft);
    EXPECT_EQ(off.r, 255);
    EXPECT_EQ(off.g, 255);
    clickAndDraw(centre(*row));
    EXPECT_EQ(Phone::shared().privacyStore()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::authorized);
    auto on = shown(knobLeft);
    EXPECT_GT(on.g, on.r + 100) << "green where the knob was";
    EXPECT_TRUE(onPage("cameraSwitch")->window()) << "the page is still open";

    clickAndDraw(centre(*onPage("settingsBackButton")));
    EXPECT_FALSE(page->isOpen());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::active);
    EXPECT_EQ(Application::shared().applicationState(), Application::State::active);
    EXPECT_EQ(shown(applicationPoint).b, applicationBlue.b) << "the application is back on screen";
    EXPECT_EQ(process->launches(), 1);
}
