#include "Kit/Shell/ApplicationMain.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/MovieFileCameras.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Render/PangoTextMeasurer.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/ApplicationProcess.hpp"
#include "Kit/Shell/DesktopWindow.hpp"
#include "Kit/Shell/HostOptions.hpp"
#include "Kit/Shell/HostScript.hpp"
#include "Kit/Shell/LiveInputs.hpp"
#include "Kit/Shell/ScriptRunner.hpp"
#include "Kit/Shell/StartChecks.hpp"
#include "Kit/Shell/StopSignals.hpp"
#include "Kit/Shell/SystemPrompts.hpp"
#include "Kit/Shell/SystemSettingsPage.hpp"
#include "Kit/Shell/URLOpener.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/ApplicationDelegate.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

constexpr int exitUsage = 2;

std::string programName(int argc, char** argv)
{
    return argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : std::string("duvik");
}

Sandbox::Path homeOf(const HostOptions& options)
{
    return options.home ? *options.home : Sandbox::rootFromCommandLine(0, nullptr);
}

// The sandbox root and the phone, as the device is when it is switched on.
void startPhone(const HostOptions& options, DeviceProfile profile, const LiveInputs& inputs)
{
    Sandbox::setRoot(homeOf(options));
    inputs.applyTo(profile);
    auto& screen = Screen::main();
    screen.setBounds(Rect::make(0, 0, profile.screen.size.width, profile.screen.size.height));
    screen.setScale(profile.screen.scale);
    screen.setSafeAreaInsets(profile.screen.safeAreaInsets);
    screen.setBrightness(profile.screen.brightness);
    Phone::shared().reset(profile);
    // Filming the desktop, the phone is held the way the screen is shaped, so the movie plays
    // upright at the screen's shape.
    if (inputs.usesScreen())
        Phone::shared().controls().rotate(LiveInputs::screenOrientation);
}

// The platform measures its video encoder once the phone is on, in the background, so that later
// recordings start at the best preset the machine holds (until it knows, at the fastest). A host
// on a test's manual clock has no real time to measure against.
void probeVideoEncoder(const DeviceProfile& profile)
{
    if (Clock::current()->isManual())
        return;
    for (const auto& camera : profile.cameras) {
        if (camera.formats.empty())
            continue;
        const auto& format = camera.formats.front();
        // Pictures are filmed upright: the phone's format turned to portrait.
        VideoEncoderPresetChooser::shared().probeInBackground(std::min(format.width, format.height), std::max(format.width, format.height), format.maxFrameRate);
        return;
    }
}

// What the host changed in the process-wide state of Kit, put back when it returns, so that a host
// run inside a longer process (the tests) leaves nothing behind.
class HostState {
public:
    // Labels are sized by the text as the renderer draws it, from the first screen on.
    HostState()
        : m_previousMeasurer(TextMeasurer::install(std::make_shared<PangoTextMeasurer>()))
    {
    }
    ~HostState()
    {
        TextMeasurer::install(m_previousMeasurer);
        if (m_movieCamera)
            CaptureDevice::setVideoSourceFactory({});
        if (m_liveInputs)
            LiveInputs::uninstall();
        Phone::shared().privacyStore()->setPrompter(nullptr);
        Application::shared().setURLHandler({});
        StoreReviewController::setPromptHandler({});
    }
    void useMovieAsCamera(std::filesystem::path movie)
    {
        m_movieCamera = true;
        // Both cameras show one playback of the movie: it is decoded once.
        CaptureDevice::setVideoSourceFactory([cameras = MovieFileCameras::create(std::move(movie))](const CaptureDevice& camera) { return cameras->makeSource(camera); });
    }

    void useLiveInputs(const LiveInputs& inputs)
    {
        m_liveInputs = true;
        inputs.install();
    }

private:
    bool m_movieCamera { false };
    bool m_liveInputs { false };
    std::shared_ptr<TextMeasurer> m_previousMeasurer;
};

std::optional<HostScript> loadScript(const HostOptions& options, const std::string& program)
{
    if (!options.script)
        return HostScript();
    auto loaded = HostScript::load(*options.script);
    if (auto* error = std::get_if<HostScript::Error>(&loaded)) {
        Console::print(program + ": " + options.script->string() + ": " + error->message);
        return std::nullopt;
    }
    return std::get<HostScript>(std::move(loaded));
}

// Headless without a script: the application runs until it is told to stop.
int runUntilStopped()
{
    while (!StopSignals::received())
        RunLoop::main().runFor(Clock::seconds(0.01));
    return StopSignals::exitStatus(StopSignals::received());
}

// A display to open the window on: an X or Wayland session, or a video driver SDL was told to use.
bool hasDisplay()
{
    for (auto* name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" }) {
        auto* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Without a window the photo library the application opens is its listing on the console, an
// address the desktop would open is a line naming it, and the settings page is the script's to tap.
void installHeadlessURLHandler(const std::shared_ptr<SystemSettingsPage>& settings)
{
    Application::shared().setURLHandler({
        [](const URL& url) { return url.scheme() == "photos-redirect" || URLOpener::opensOutside(url) || SystemSettingsPage::opens(url); },
        [weak = std::weak_ptr(settings)](const URL& url, const Application::OpenURLOptions&) {
            if (SystemSettingsPage::opens(url)) {
                auto page = weak.lock();
                if (page)
                    page->open();
                return page != nullptr;
            }
            if (URLOpener::opensOutside(url)) {
                Console::print("Open URL: " + url.absoluteString());
                return true;
            }
            if (url.scheme() != "photos-redirect")
                return false;
            ScriptRunner::printLibrary();
            return true;
        },
    });
}

int runHeadless(const HostOptions& options, const HostScript& script, const std::shared_ptr<Window>& window, std::shared_ptr<SystemSettingsPage> settings)
{
    WindowRenderer renderer;
    if (!options.script)
        return runUntilStopped();
    return ScriptRunner(window, renderer, std::move(settings)).run(script);
}

}

int applicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate,
    std::function<void(const DesktopWindow&)> windowOpened)
{
    auto parsed = HostOptions::parse(argc, argv);
    auto program = programName(argc, argv);
    if (auto* error = std::get_if<HostOptions::Error>(&parsed)) {
        Console::print(program + ": " + error->message);
        Console::print(HostOptions::usage(program));
        return exitUsage;
    }
    const auto& options = std::get<HostOptions>(parsed);
    if (options.help) {
        Console::print(HostOptions::usage(program));
        return 0;
    }
    if (options.listDevices)
        return LiveInputs::printList(program);
    LiveInputs::Choice choice { options.back, options.front, options.microphone };
    if (options.camera && (choice.back || choice.front)) {
        Console::print(program + ": --camera plays a movie as both cameras; it cannot go with --back or --front");
        return exitUsage;
    }
    if (auto problem = options.camera ? StartChecks::movie(*options.camera) : std::nullopt) {
        Console::print(program + ": " + *problem);
        return exitUsage;
    }
    auto profile = StartChecks::deviceProfile(options.deviceProfile);
    if (auto* problem = std::get_if<std::string>(&profile)) {
        Console::print(program + ": " + *problem);
        return exitUsage;
    }
    auto script = loadScript(options, program);
    if (!script)
        return exitUsage;
    auto inputs = LiveInputs::open(choice);
    if (auto* problem = std::get_if<std::string>(&inputs)) {
        Console::print(program + ": " + *problem);
        return exitUsage;
    }
    // Last, as checking the home makes it: every other refusal leaves a missing home missing.
    if (auto problem = StartChecks::home(homeOf(options), options.home.has_value())) {
        Console::print(program + ": " + *problem);
        return exitUsage;
    }
    auto& liveInputs = std::get<LiveInputs>(inputs);
    probeVideoEncoder(std::get<DeviceProfile>(profile));
    startPhone(options, std::get<DeviceProfile>(std::move(profile)), liveInputs);

    HostState state;
    if (options.camera)
        state.useMovieAsCamera(*options.camera);
    if (!choice.isEmpty())
        state.useLiveInputs(liveInputs);
    StopSignals signals;
    auto connection = PhoneConnection::connect();
    auto window = std::make_shared<Window>();
    // A script runs headless; otherwise the window opens where there is a display to open it on.
    std::unique_ptr<DesktopWindow> desktop;
    std::shared_ptr<SystemSettingsPage> settings;
    // Every launch has a fresh Application, which the host's handler of addresses is given again.
    ApplicationProcess process(window, std::move(makeDelegate), [&desktop, &settings] {
        if (desktop)
            desktop->installURLHandler();
        else
            installHeadlessURLHandler(settings);
    });
    settings = std::make_shared<SystemSettingsPage>(process);
    if (!options.headless && !options.script && hasDisplay()) {
        auto prompts = SystemPrompts::create();
        desktop = DesktopWindow::create(window, prompts);
        if (desktop) {
            Phone::shared().privacyStore()->setPrompter(prompts);
            desktop->setSettingsPage(settings);
            if (windowOpened)
                windowOpened(*desktop);
        }
    }
    if (!desktop) {
        Phone::shared().privacyStore()->setPrompter(std::make_shared<ScriptedPermissionPrompter>(ScriptedPermissionPrompter::Policy::waitForAnswer));
        // Nothing to click headless: the prompt the system would show is a line.
        StoreReviewController::setPromptHandler([] { Console::print("Review prompt: Enjoying " + Bundle::main().applicationName() + "?"); });
    }

    process.launch();
    int status = desktop ? desktop->run() : runHeadless(options, *script, window, settings);
    RunLoop::main().runUntilIdle();
    return status;
}

}
