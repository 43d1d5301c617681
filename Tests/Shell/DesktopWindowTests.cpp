#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/DesktopWindow.hpp"
#include "Kit/Shell/HomeScreen.hpp"
#include "Kit/Shell/PhotoLibraryBrowser.hpp"
#include "Kit/Shell/SystemPrompts.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/DisplayLink.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Application/WindowScene.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Shell/OffscreenDesktop.hpp"
#include "Tests/Shell/ShellTestSupport.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace kit;
using namespace kit::testing;

namespace {

// The window path without a screen: SDL's offscreen video driver, synthetic desktop events, and
// one frame() after them, as the host's loop would run.
class DesktopWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        OffscreenDesktop::use();
        connection = PhoneConnection::connect();
        window = std::make_shared<Window>();
        prompts = SystemPrompts::create();
        Phone::shared().privacyStore()->setPrompter(prompts);
        desktop = DesktopWindow::create(window, prompts);
        ASSERT_TRUE(desktop) << ::testing::PrintToString(consoleLines());
        delegate = std::make_shared<TestApplicationDelegate>();
        delegate->setWindow(window);
        delegate->didFinishLaunchingWithOptions(Application::shared(), std::nullopt);
        ASSERT_TRUE(desktop->frame());
    }
    void TearDown() override
    {
        desktop.reset();
        OffscreenDesktop::drop();
    }

    void mouse(uint32_t type, Point screenPoint) { OffscreenDesktop::mouse(*desktop, type, screenPoint); }
    void click(Point point) { OffscreenDesktop::click(*desktop, point); }
    void drag(Point from, Point by, int steps = 4)
    {
        mouse(SDL_MOUSEBUTTONDOWN, from);
        for (int i = 1; i <= steps; ++i)
            mouse(SDL_MOUSEMOTION, { from.x + by.x * i / steps, from.y + by.y * i / steps });
        mouse(SDL_MOUSEBUTTONUP, { from.x + by.x, from.y + by.y });
    }
    void windowEvent(SDL_WindowEventID id)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = desktop->windowID();
        event.window.event = uint8_t(id);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void key(SDL_Keycode code, bool down = true)
    {
        SDL_Event event {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = desktop->windowID();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = code;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // As SDL reports a turn: the precise amount, and in whole turns what has added up so far.
    void wheel(Point over, double steps)
    {
        mouse(SDL_MOUSEMOTION, over);
        SDL_Event event {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = desktop->windowID();
        event.wheel.y = int(steps);
        event.wheel.preciseY = float(steps);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::shared_ptr<View> view(const std::string& identifier) { return ViewLookup::find(window, identifier); }
    std::string status() { return std::static_pointer_cast<Label>(view("statusLabel"))->text(); }
    // How far a point may land from where it was meant: one desktop pixel, in points.
    double slack() const { return 390.0 / desktop->windowPoint({ 390, 0 }).x + 0.01; }
    static Point centre(const View& v) { return v.convert(Point { v.bounds().midX(), v.bounds().midY() }, nullptr); }
    // What the window shows at a point of the screen, drawn at the window's own pixel size.
    Bitmap::Pixel shownAt(Point point) const
    {
        return desktop->screen().pixel(int(point.x * desktop->drawScale()), int(point.y * desktop->drawScale()));
    }

    std::unique_ptr<PhoneConnection> connection;
    std::shared_ptr<Window> window;
    std::shared_ptr<SystemPrompts> prompts;
    std::unique_ptr<DesktopWindow> desktop;
};

}

TEST_F(DesktopWindowTest, ClickTapsAndDraggingPansTheViewUnderThePress)
{
    click(centre(*view("recordButton")));
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "Tapped 1");

    auto pip = view("pipView");
    auto before = pip->center();
    drag(centre(*pip), { 60, -40 });
    ASSERT_TRUE(desktop->frame());
    EXPECT_NEAR(pip->center().x, before.x + 60, 2 * slack());
    EXPECT_NEAR(pip->center().y, before.y - 40, 2 * slack());
    EXPECT_EQ(status(), "Tapped 1") << "a drag is no tap";

    // A drag that starts on a view without a pan moves nothing and taps nothing.
    drag(centre(*view("recordButton")), { 0, -100 });
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "Tapped 1");
}

// A drag from the button going down to it coming up is one gesture, however many moves it makes,
// so a recognizer sees it begin once and end once; with Shift held it is one pinch.
TEST_F(DesktopWindowTest, ADragIsOneGestureFromPressToRelease)
{
    struct Case {
        bool shift;
        std::vector<std::string> gestures;
    };
    const std::vector<Case> cases {
        { false, { "pan began", "pan changed", "pan changed", "pan changed", "pan ended" } },
        { true, { "pinch began", "pinch changed", "pinch changed", "pinch changed", "pinch ended" } },
    };
    auto pip = view("pipView");
    for (auto& c : cases) {
        delegate->clearGestures();
        auto before = pip->frame();
        if (c.shift)
            key(SDLK_LSHIFT);
        drag(centre(*pip), { 0, -60 }, 4);
        if (c.shift)
            key(SDLK_LSHIFT, false);
        ASSERT_TRUE(desktop->frame());
        EXPECT_EQ(delegate->gestures(), c.gestures);
        EXPECT_NE(pip->frame(), before) << "the gesture moved or sized the PiP";
    }

    // A hand's tremble under the drag threshold is still a click.
    delegate->clearGestures();
    auto record = centre(*view("recordButton"));
    mouse(SDL_MOUSEBUTTONDOWN, record);
    mouse(SDL_MOUSEMOTION, { record.x + 2, record.y + 1 });
    mouse(SDL_MOUSEBUTTONUP, { record.x + 2, record.y + 1 });
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "Tapped 1");
    EXPECT_TRUE(delegate->gestures().empty());
}

// The window losing the focus mid-drag takes the touches away: the pan is cancelled where it had
// got to, and the rest of the drag, release included, reaches nothing.
TEST_F(DesktopWindowTest, LosingTheFocusMidDragCancelsThePan)
{
    auto pip = view("pipView");
    auto before = pip->center();
    auto from = centre(*pip);
    mouse(SDL_MOUSEBUTTONDOWN, from);
    mouse(SDL_MOUSEMOTION, { from.x + 30, from.y });
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mouse(SDL_MOUSEMOTION, { from.x + 90, from.y });
    mouse(SDL_MOUSEBUTTONUP, { from.x + 90, from.y });
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(delegate->gestures(), (std::vector<std::string> { "pan began", "pan cancelled" }));
    EXPECT_NEAR(pip->center().x, before.x + 30, 2 * slack());
    EXPECT_EQ(status(), "") << "nor is the release a tap";
}

// A frame in which nothing shown changed is not drawn; a click that changes the screen draws one
// frame, which shows the change.
TEST_F(DesktopWindowTest, OnlyFramesThatChangeTheScreenAreDrawn)
{
    auto drawn = desktop->framesDrawn();
    EXPECT_GE(drawn, 1u);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(desktop->framesDrawn(), drawn) << "idle frames";

    auto statusArea = [&] {
        std::vector<uint32_t> pixels;
        double scale = desktop->drawScale();
        for (int y = int(60 * scale); y < int(90 * scale); ++y)
            for (int x = int(20 * scale); x < int(370 * scale); ++x)
                pixels.push_back(desktop->screen().pixel(x, y).r | desktop->screen().pixel(x, y).b << 8);
        return pixels;
    };
    auto before = statusArea();
    click(centre(*view("recordButton")));
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "Tapped 1");
    EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
    EXPECT_NE(statusArea(), before) << "the status label's new text is on the screen";
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
}

// A trackpad turns the wheel by fractions: they add up (two half turns pinch as one whole, 1.1
// times), and a burst of turns is one pinch, which ends once the wheel has rested a few frames.
TEST_F(DesktopWindowTest, WheelBurstIsOnePinchThatKeepsFractionalTurns)
{
    auto pip = view("pipView");
    double width = pip->bounds().width();
    for (double turn : { 0.25, 0.25, 0.5 }) {
        wheel(centre(*pip), turn);
        ASSERT_TRUE(desktop->frame());
    }
    EXPECT_NEAR(pip->bounds().width(), width * 1.1, 0.01);
    EXPECT_EQ(delegate->gestures(), (std::vector<std::string> { "pinch began", "pinch changed", "pinch changed" }));
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(delegate->gestures().back(), "pinch ended");
    EXPECT_EQ(delegate->gestures().size(), 4u);
    EXPECT_NEAR(pip->bounds().width(), width * 1.1, 0.01);
}

// The wheel pinches the view under the pointer a step per notch; dragging with Shift held pinches
// by the vertical movement (up enlarges).
TEST_F(DesktopWindowTest, WheelAndShiftDragPinch)
{
    auto pip = view("pipView");
    double width = pip->bounds().width();
    wheel(centre(*pip), 2);
    ASSERT_TRUE(desktop->frame());
    EXPECT_NEAR(pip->bounds().width(), width * 1.1 * 1.1, 0.01);

    width = pip->bounds().width();
    key(SDLK_LSHIFT);
    drag(centre(*pip), { 0, -150 });
    key(SDLK_LSHIFT, false);
    ASSERT_TRUE(desktop->frame());
    EXPECT_NEAR(pip->bounds().width(), width * 2, width * 2 * slack() / 100);
    EXPECT_EQ(pip->center(), (Point { TestApplicationDelegate::pipFrame().midX(), TestApplicationDelegate::pipFrame().midY() })) << "a pinch moves nothing";
}

TEST_F(DesktopWindowTest, KeysTurnThePhoneSendItAwayAndTakeScreenshots)
{
    key(SDLK_3);
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(Phone::shared().orientation(), DeviceOrientation::landscapeLeft);
    EXPECT_EQ(status(), "turned 3") << "the application heard the turn";
    key(SDLK_5);
    key(SDLK_b);
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(Phone::shared().orientation(), DeviceOrientation::faceUp);
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::background);
    key(SDLK_f);
    key(SDLK_i);
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::active);
    EXPECT_TRUE(Phone::shared().interruption());
    key(SDLK_i);
    key(SDLK_s);
    ASSERT_TRUE(desktop->frame());
    EXPECT_FALSE(Phone::shared().interruption());

    auto shot = desktop->lastScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->parent_path(), sandboxRoot() / "Screenshots");
    auto image = ImageCoder::readFile(*shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap()->width(), 390 * 3);
    EXPECT_EQ(image->bitmap()->height(), 844 * 3);
}

// In the background the phone's home screen takes the application's place: the application's
// controls are out of reach, and a click on its icon brings it back.
TEST_F(DesktopWindowTest, HomeScreenShowsInTheBackgroundAndItsIconBringsTheApplicationBack)
{
    auto applicationBlue = shownAt({ 200, 500 });
    key(SDLK_b);
    ASSERT_TRUE(desktop->frame());
    ASSERT_EQ(Phone::shared().applicationState(), ApplicationState::background);
    auto wallpaper = shownAt({ 200, 500 });
    EXPECT_NE(wallpaper.b, applicationBlue.b) << "the home screen is drawn where the application was";

    click(centre(*view("recordButton")));
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "") << "the application's button is not on screen";
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::background);

    double icon = HomeScreen::iconSize;
    click({ 27 + icon / 2, 70 + icon / 2 });
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::active);
    desktop->frame();
    EXPECT_EQ(shownAt({ 200, 500 }).b, applicationBlue.b) << "the application is back on screen";
}

// The store's review prompt is the host's to draw, over the application, and a click answers it.
TEST_F(DesktopWindowTest, ReviewPromptIsDrawnOverTheApplicationAndAnsweredByAClick)
{
    StoreReviewController::requestReviewInScene(std::make_shared<WindowScene>("default", Scene::ActivationState::foregroundActive));
    ASSERT_TRUE(desktop->frame());
    auto prompt = prompts->currentPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->controller()->alertTitle(), "Enjoying Duvik?");
    EXPECT_LT(shownAt({ 5, 400 }).b, 250) << "the prompt dims the screen under it";
    click(centre(*view("recordButton")));
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "") << "the prompt takes the click";

    auto layout = WindowRenderer().alertLayout(*prompt);
    ASSERT_TRUE(layout);
    auto four = std::find_if(layout->buttons().begin(), layout->buttons().end(), [](auto& b) { return b.title.text == "\u2605\u2605\u2605\u2605"; });
    ASSERT_NE(four, layout->buttons().end());
    click({ four->frame.midX(), four->frame.midY() });
    ASSERT_TRUE(desktop->frame());
    EXPECT_FALSE(prompts->currentPrompt());
    EXPECT_EQ(consoleLines().back(), "Review prompt: rated 4 stars");
}

// A link the application opens goes to the desktop's handler: xdg-open, run without a shell, the
// address its one argument whatever it holds.
TEST_F(DesktopWindowTest, AddressOpenedByAClickReachesTheDesktopsHandlerAsOneArgument)
{
    auto bin = sandboxRoot() / "bin";
    std::filesystem::create_directories(bin);
    auto opened = sandboxRoot() / "opened.txt";
    // Written aside and moved in whole, so the test never reads a half-written line.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << opened.string() << ".part' && mv '" << opened.string() << ".part' '"
                                    << opened.string() << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    struct PathRestored {
        std::string old = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        ~PathRestored() { setenv("PATH", old.c_str(), 1); }
    } restored;
    setenv("PATH", (bin.string() + ":" + restored.old).c_str(), 1);
    desktop->installURLHandler();

    click(centre(*view("linkButton")));
    for (int i = 0; i < 1000 && !std::filesystem::exists(opened); ++i) {
        desktop->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    desktop->frame();
    EXPECT_EQ(status(), "link opened");
    std::ifstream in(opened);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1|https://example.com/privacy?a=1&b=2");
}

// Each frame the window puts up reaches the display links that are added and valid, with its time;
// a link invalidated, or let go by its last owner, hears no more.
TEST_F(DesktopWindowTest, DisplayLinksHearEachFrameShown)
{
    std::vector<Clock::TimePoint> shown;
    auto link = DisplayLink::create([&](DisplayLink& l) { shown.push_back(l.timestamp()); });
    ASSERT_TRUE(desktop->frame());
    EXPECT_TRUE(shown.empty()) << "not added yet";
    link->add();
    link->add();
    for (int frame = 0; frame < 3; ++frame) {
        advanceSeconds(1.0 / 60);
        ASSERT_TRUE(desktop->frame());
    }
    ASSERT_EQ(shown.size(), 3u) << "once a frame, however often it was added";
    EXPECT_LT(shown[0], shown[1]);
    EXPECT_LT(shown[1], shown[2]);

    int dropped = 0;
    auto unowned = DisplayLink::create([&](DisplayLink&) { ++dropped; });
    unowned->add();
    unowned.reset();
    link->invalidate();
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(dropped, 0);
}

// The system prompt is drawn over the application and answered by clicking its button; clicks
// elsewhere while it shows reach nothing under it.
TEST_F(DesktopWindowTest, SystemPromptIsAnsweredByClickingItsButton)
{
    click(centre(*view("askButton")));
    ASSERT_TRUE(desktop->frame());
    auto prompt = prompts->currentPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->controller()->alertTitle(), "\u201CDuvik\u201D Would Like to Access the Camera");
    auto screenPixel = shownAt({ 5, 400 });
    EXPECT_LT(screenPixel.b, 250) << "the prompt dims the screen under it";

    click(centre(*view("recordButton")));
    auto pip = view("pipView");
    double width = pip->bounds().width();
    wheel(centre(*pip), 1);
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "") << "the prompt takes the click";
    EXPECT_EQ(pip->bounds().width(), width) << "and the wheel";

    WindowRenderer renderer;
    auto layout = renderer.alertLayout(*prompt);
    ASSERT_TRUE(layout);
    auto ok = std::find_if(layout->buttons().begin(), layout->buttons().end(), [](auto& b) { return b.title.text == "OK"; });
    ASSERT_NE(ok, layout->buttons().end());
    click({ ok->frame.midX(), ok->frame.midY() });
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(waitForQueue(Phone::shared().privacyStore()->completionQueue()));
    desktop->frame();
    EXPECT_EQ(status(), "camera allowed");
    EXPECT_FALSE(prompts->currentPrompt());
    EXPECT_EQ(shownAt({ 5, 400 }).b, 255) << "the prompt and its dimming are gone";
    EXPECT_EQ(Phone::shared().privacyStore()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::authorized);
}

// An alert the application presents is answered by a click on its button, as a tap would.
TEST_F(DesktopWindowTest, ApplicationAlertIsAnsweredByClickingItsButton)
{
    bool deleted = false;
    auto alert = std::make_shared<AlertController>("Delete?", std::nullopt, AlertController::Style::alert);
    alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel));
    alert->addAction(AlertAction("Delete", AlertAction::Style::destructive, [&](const AlertAction&) { deleted = true; }));
    window->rootViewController()->present(alert, false);
    ASSERT_TRUE(desktop->frame());
    auto alertView = std::static_pointer_cast<AlertView>(alert->view());
    auto layout = WindowRenderer().alertLayout(*alertView);
    ASSERT_TRUE(layout);
    auto button = std::find_if(layout->buttons().begin(), layout->buttons().end(), [](auto& b) { return b.title.text == "Delete"; });
    ASSERT_NE(button, layout->buttons().end());
    click(alertView->convert(Point { button->frame.midX(), button->frame.midY() }, nullptr));
    ASSERT_TRUE(desktop->frame());
    advanceSeconds(1);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

// The whole host with a display: the window opens, the application launches into it, and closing
// the window ends the run with status 0.
TEST_F(ShellTest, ApplicationMainOpensTheWindowAndEndsWhenItCloses)
{
    OffscreenDesktop::use();
    bool launched = false;
    int status = applicationMain(3, std::array<char*, 4> { const_cast<char*>("duvik"), const_cast<char*>("--home"), const_cast<char*>(sandboxRoot().c_str()), nullptr }.data(), [&] {
        auto application = std::make_shared<TestApplicationDelegate>();
        application->afterLaunch = [&] {
            launched = true;
            SDL_Event quit {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        return application;
    });
    OffscreenDesktop::drop();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(launched);
}

namespace {

// The library browser over the window: a photo and, newer, a movie in the sandbox's library.
class LibraryBrowserTest : public DesktopWindowTest {
protected:
    void SetUp() override
    {
        DesktopWindowTest::SetUp();
        desktop->installURLHandler();
        Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
        auto red = Bitmap::create(60, 40);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x)
                red->setPixel(x, y, { 0, 0, 255, 255 });
        }
        auto jpeg = ImageCoder::encodeJPEG(*Image::create(std::move(red)), 0.9);
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(PhotoLibrary::shared()->performChangesAndWait([&] {
            AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::photo, *jpeg);
        }));
        advanceSeconds(2); // the movie is newer
        auto movie = sandboxRoot() / "clip.mov";
        ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 12));
        ASSERT_TRUE(PhotoLibrary::shared()->performChangesAndWait([&] {
            AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, URL::fileURL(movie));
        }));
    }
    Point thumbnailCentre(size_t index)
    {
        auto frame = desktop->library().thumbnailFrame(index);
        EXPECT_TRUE(frame);
        return frame ? Point { frame->midX(), frame->midY() } : Point {};
    }
    static Point backButton() { return { 40, 47 + 22 }; }
    static Point doneButton() { return { 350, 47 + 22 }; }
};

}

TEST_F(LibraryBrowserTest, PhotosAddressShowsTheLibraryNewestFirstOverTheBackgroundedApplication)
{
    Application::shared().openURL(*URL::fromString("photos-redirect://"));
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(desktop->library().isOpen());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::background);
    ASSERT_EQ(desktop->library().assets().size(), 2u);
    EXPECT_EQ(desktop->library().assets()[0].mediaType, AssetMediaType::video);

    // The photo's thumbnail is its red, on the screen where the grid puts it.
    auto centre = thumbnailCentre(1);
    auto thumb = shownAt(centre);
    EXPECT_GT(thumb.r, 200);
    EXPECT_LT(thumb.b, 60);

    click(centre);
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(desktop->library().shownAsset());
    EXPECT_EQ(desktop->library().shownAsset()->mediaType, AssetMediaType::image);
    auto whole = shownAt({ 195, 470 });
    EXPECT_GT(whole.r, 200) << "the photo is shown whole in the middle";

    click(backButton());
    click(thumbnailCentre(0));
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(desktop->library().shownAsset());
    EXPECT_EQ(desktop->library().shownAsset()->mediaType, AssetMediaType::video);
    click({ 195, 470 });
    ASSERT_TRUE(desktop->frame());
    EXPECT_TRUE(desktop->library().isPlaying());
    advanceSeconds(1);
    ASSERT_TRUE(desktop->frame());
    EXPECT_FALSE(desktop->library().isPlaying()) << "the 0.4 s movie played to its end";

    click(backButton());
    click(doneButton());
    ASSERT_TRUE(desktop->frame());
    EXPECT_FALSE(desktop->library().isOpen());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::active);
}

TEST_F(LibraryBrowserTest, LKeyOpensAndClosesTheLibraryAndClicksDoNotReachTheApplication)
{
    key(SDLK_l);
    ASSERT_TRUE(desktop->frame());
    ASSERT_TRUE(desktop->library().isOpen());
    click(centre(*view("recordButton")));
    ASSERT_TRUE(desktop->frame());
    EXPECT_EQ(status(), "");
    key(SDLK_l);
    ASSERT_TRUE(desktop->frame());
    EXPECT_FALSE(desktop->library().isOpen());
    EXPECT_EQ(Phone::shared().applicationState(), ApplicationState::active);
}
