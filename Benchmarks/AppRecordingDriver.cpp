// The whole application as a user runs it, driven for Benchmarks/app-recording.sh: `duvik`'s
// application main with the application's own delegate, the desktop window open and drawing at
// 60 frames a second (on SDL's offscreen video driver, so no screen is needed), the capture
// screen and its session on the real clock, and one recording at 1080 × 1920 started and stopped
// by taps on the record button, as the host's scripts tap it.
//
//   AppRecordingDriver HOME SECONDS [-- DUVIK-ARGUMENT...]
//
// HOME becomes a sandbox whose user has been through the onboarding and allowed the camera, the
// microphone and the photo library, so the application starts on the capture screen, as it does
// from its second launch on. A second after the session runs, once the writer has measured the
// machine's encoder (at most 20 s), the record button is tapped; SECONDS
// later it is tapped again; once the movie is in the photo library the window is closed. The
// phone's own cameras film their drawn worlds under sensor grain, which costs the encoder what a
// camera's pictures do. Arguments after "--" go to duvik as a user gives them: real inputs in the
// phone's place, for instance "-- --back screen --front simulated --microphone pulse:NAME".
//
// Results are "result <name> <value>" lines on standard output, after the run; everything else
// there is the console. The movie's path is printed as "result movie <path>". The window's frames
// are counted twice: the frames it drew and presented (it skips a frame in which nothing it shows
// changed), and the display link's ticks, one per frame period kept, drawn or not.

#include "Benchmarks/ProcessUsage.hpp"
#include "Classes/Application/AppController.hpp"
#include "Classes/Application/AppDelegate.hpp"
#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyService.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/Timer.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Shell/ApplicationMain.hpp"
#include "Kit/Shell/DesktopWindow.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Application/DisplayLink.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include <SDL.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace benchmarks;

using SteadyClock = std::chrono::steady_clock;

// How often the run looks at the application while it waits for something.
constexpr auto pollInterval = std::chrono::milliseconds(20);
// As a user takes a moment between the screen coming up and the tap.
constexpr double settleSeconds = 1;
// The longest the tap waits for the encoder's measurement.
constexpr double probeDeadlineSeconds = 20;
constexpr double screenDeadlineSeconds = 30;
constexpr double savedDeadlineSeconds = 120;

// The CPU time each thread has used, in seconds, summed by the thread's name (the queues and
// workers name theirs; the main thread has the program's name).
std::map<std::string, double> threadCPUSeconds()
{
    std::map<std::string, double> seconds;
    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "tid (name) state ...": the name may hold spaces, so it ends at the last parenthesis.
        auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> field { std::istream_iterator<std::string>(fields), {} };
        // After the name: state is field 3 of stat(5), utime 14 and stime 15.
        if (field.size() < 13)
            continue;
        seconds[line.substr(open + 1, close - open - 1)] += (std::stod(field[11]) + std::stod(field[12])) / ticksPerSecond;
    }
    return seconds;
}

// The moment a phase of the run began: the wall clock, the process's CPU time (in all and by
// thread), the display link's ticks and the window's frames drawn so far.
struct Mark {
    SteadyClock::time_point wall;
    double cpu = 0;
    int64_t displayLinkTicks = 0;
    int64_t framesDrawn = 0;
    std::map<std::string, double> threadCPU;
};

struct Results {
    std::string failure;
    Mark launched, recordingStarted, recordingStopped, saved;
    int64_t frames = 0;
    int64_t framesDropped = 0;
    std::array<int64_t, videoFrameDropStageCount> framesDroppedByStage {};
    std::string moviePath;
};

size_t movieCount()
{
    size_t count = 0;
    for (auto& asset : kit::PhotoLibrary::shared()->fetchAssets())
        count += asset.mediaType == kit::AssetMediaType::video;
    return count;
}

// The user's hand and a stopwatch: waits for the capture screen, taps record, waits, taps again,
// waits for the movie in the library and closes the window. Counts the display link's ticks and
// reads the desktop window's count of frames drawn. Main thread.
class RecordingRun : public std::enable_shared_from_this<RecordingRun> {
public:
    RecordingRun(std::shared_ptr<kit::Window> window, const kit::DesktopWindow& desktop, double recordSeconds, Results& results)
        : m_window(std::move(window))
        , m_desktop(desktop)
        , m_recordSeconds(recordSeconds)
        , m_results(results)
    {
    }

    void start()
    {
        m_displayLink = kit::DisplayLink::create([this](kit::DisplayLink&) { ++m_displayLinkTicks; });
        m_displayLink->add();
        m_results.launched = mark();
        m_moviesBefore = movieCount();
        m_timer = kit::Timer::scheduledTimer(pollInterval, true, weak_from_this(), &RecordingRun::poll);
    }

private:
    enum class Phase { waitingForScreen, settling, recording, saving, done };

    Mark mark() const { return { SteadyClock::now(), processCPUSeconds(), m_displayLinkTicks, int64_t(m_desktop.framesDrawn()), threadCPUSeconds() }; }
    double secondsSince(const Mark& from) const { return std::chrono::duration<double>(SteadyClock::now() - from.wall).count(); }

    std::shared_ptr<CaptureCamViewController> controller() const
    {
        return std::dynamic_pointer_cast<CaptureCamViewController>(m_window->rootViewController());
    }

    bool tapRecord()
    {
        auto button = kit::ViewLookup::find(m_window, "recordButton");
        auto outcome = button ? kit::UserInput::tap(button) : kit::UserInput::Outcome::nothingToTap;
        if (outcome == kit::UserInput::Outcome::delivered)
            return true;
        fail(std::string("the record button takes no tap: ") + kit::UserInput::name(outcome));
        return false;
    }

    // The writer measures the machine's encoder in the background at launch and records at its
    // fastest preset until it knows; the user's first tap here waits for it (a person takes a few
    // seconds anyway), so the recording runs at the preset the machine holds.
    bool encoderMeasured() const
    {
        return kit::VideoEncoderPresetChooser::shared().waitForProbe(std::chrono::milliseconds(0))
            || secondsSince(m_phaseStart) >= probeDeadlineSeconds;
    }

    void poll()
    {
        switch (m_phase) {
        case Phase::waitingForScreen:
            if (auto screen = controller(); screen && screen->session() && screen->session()->isRunning()) {
                m_phase = Phase::settling;
                m_phaseStart = mark();
            } else if (secondsSince(m_results.launched) > screenDeadlineSeconds) {
                fail("the capture screen's session did not run");
            }
            break;
        case Phase::settling:
            if (secondsSince(m_phaseStart) >= settleSeconds && encoderMeasured() && tapRecord()) {
                m_results.recordingStarted = mark();
                m_phase = Phase::recording;
            }
            break;
        case Phase::recording:
            if (!m_recorder) {
                if (auto recorder = controller()->movieRecorder(); recorder && recorder->isRecording())
                    m_recorder = recorder;
            }
            if (secondsSince(m_results.recordingStarted) < m_recordSeconds)
                break;
            if (!m_recorder) {
                fail("the tap started no recording");
            } else if (tapRecord()) {
                m_results.recordingStopped = mark();
                m_phase = Phase::saving;
            }
            break;
        case Phase::saving:
            if (movieCount() > m_moviesBefore)
                finish();
            else if (secondsSince(m_results.recordingStopped) > savedDeadlineSeconds)
                fail("the movie did not reach the photo library");
            break;
        case Phase::done:
            break;
        }
    }

    void finish()
    {
        m_results.saved = mark();
        m_results.frames = m_recorder->videoFrameCount();
        m_results.framesDropped = m_recorder->droppedVideoFrameCount();
        for (size_t stage = 0; stage < videoFrameDropStageCount; ++stage)
            m_results.framesDroppedByStage[stage] = m_recorder->droppedVideoFrameCount(VideoFrameDropStage(stage));
        auto assets = kit::PhotoLibrary::shared()->fetchAssets();
        for (auto& asset : assets) {
            if (asset.mediaType == kit::AssetMediaType::video) {
                m_results.moviePath = asset.filePath().string();
                break; // newest first
            }
        }
        closeWindow();
    }

    void fail(std::string why)
    {
        m_results.failure = std::move(why);
        closeWindow();
    }

    // As the user closes the desktop window: the host's run ends and the application with it.
    void closeWindow()
    {
        m_phase = Phase::done;
        m_timer->invalidate();
        m_displayLink->invalidate();
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    std::shared_ptr<kit::Window> m_window;
    const kit::DesktopWindow& m_desktop;
    double m_recordSeconds;
    Results& m_results;
    Phase m_phase { Phase::waitingForScreen };
    Mark m_phaseStart;
    size_t m_moviesBefore = 0;
    int64_t m_displayLinkTicks = 0;
    std::shared_ptr<MovieRecorder> m_recorder;
    std::shared_ptr<kit::DisplayLink> m_displayLink;
    std::shared_ptr<kit::Timer> m_timer;
};

// The application's own delegate, with the run started once it has launched.
class DrivenDelegate final : public kit::ApplicationDelegate {
public:
    // `desktop` is the window the host opened before making the delegate, if it opened one.
    DrivenDelegate(const kit::DesktopWindow* desktop, double recordSeconds, Results& results)
        : m_desktop(desktop)
        , m_recordSeconds(recordSeconds)
        , m_results(results)
    {
    }

    bool didFinishLaunchingWithOptions(kit::Application& application, const LaunchOptions& launchOptions) override
    {
        bool launched = m_application.didFinishLaunchingWithOptions(application, launchOptions);
        // The host opens its window before the launch ends; without one it runs headless until a
        // signal stops it.
        if (!m_desktop) {
            m_results.failure = "no desktop window opened";
            std::raise(SIGTERM);
            return launched;
        }
        m_run = std::make_shared<RecordingRun>(window(), *m_desktop, m_recordSeconds, m_results);
        m_run->start();
        return launched;
    }

    const std::shared_ptr<kit::Window>& window() const override { return m_application.window(); }
    void setWindow(std::shared_ptr<kit::Window> window) override { m_application.setWindow(std::move(window)); }

private:
    AppDelegate m_application;
    const kit::DesktopWindow* m_desktop;
    double m_recordSeconds;
    Results& m_results;
    std::shared_ptr<RecordingRun> m_run;
};

// The sandbox of a user who finished the onboarding and allowed what it asked for.
void prepareSandbox(const std::string& home)
{
    kit::Sandbox::setRoot(home);
    kit::Phone::shared().reset(kit::DeviceProfile::defaultProfile());
    auto store = kit::Phone::shared().privacyStore();
    for (auto service : kit::allPrivacyServices)
        store->setAuthorizationStatus(service, kit::AuthorizationStatus::authorized);
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(AppController::permissionsAcceptedKey, true);
    defaults.synchronize();
}

// SDL's offscreen display with its software renderer, unless the caller chose otherwise.
void useOffscreenDisplay()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

void printResult(const std::string& name, double value)
{
    std::cout << "result " << name << ' ' << value << std::endl;
}

double between(const Mark& from, const Mark& to)
{
    return std::chrono::duration<double>(to.wall - from.wall).count();
}

void printResults(const Results& r, double processCPU, double processSeconds)
{
    double recording = between(r.recordingStarted, r.recordingStopped);
    printResult("recording_seconds", recording);
    printResult("frames", double(r.frames));
    printResult("frames_reported_dropped", double(r.framesDropped));
    const char* stages[] = { "capture", "routing", "mixer", "writer" };
    for (size_t stage = 0; stage < videoFrameDropStageCount; ++stage)
        printResult(std::string("frames_dropped_") + stages[stage], double(r.framesDroppedByStage[stage]));
    printResult("window_frames_drawn", double(r.recordingStopped.framesDrawn - r.recordingStarted.framesDrawn));
    printResult("window_frames_drawn_whole_run", double(r.saved.framesDrawn - r.launched.framesDrawn));
    printResult("display_link_ticks", double(r.recordingStopped.displayLinkTicks - r.recordingStarted.displayLinkTicks));
    printResult("display_link_ticks_expected", recording * 60);
    printResult("display_link_ticks_whole_run", double(r.saved.displayLinkTicks));
    printResult("display_link_ticks_whole_run_expected", between(r.launched, r.saved) * 60);
    printResult("cpu_seconds_per_second", (r.recordingStopped.cpu - r.recordingStarted.cpu) / recording);
    printResult("cpu_seconds_per_second_whole_process", processCPU / processSeconds);
    // By thread while recording; threads that came and went meanwhile are left out.
    for (auto& [name, seconds] : r.recordingStopped.threadCPU) {
        auto before = r.recordingStarted.threadCPU.find(name);
        double used = seconds - (before == r.recordingStarted.threadCPU.end() ? 0 : before->second);
        if (used > 0)
            std::cout << "result thread_cpu_seconds_per_second " << used / recording << ' ' << name << std::endl;
    }
    printResult("process_seconds", processSeconds);
    printResult("startup_seconds", between(r.launched, r.recordingStarted));
    printResult("save_seconds", between(r.recordingStopped, r.saved));
    printResult("peak_rss_mb", double(peakResidentKilobytes()) / 1024);
    std::cout << "result movie " << r.moviePath << std::endl;
}

int usage()
{
    std::cerr << "usage: AppRecordingDriver [--fastest-encoder] HOME SECONDS [-- DUVIK-ARGUMENT...]\n";
    return 2;
}

struct Arguments {
    bool fastestEncoder = false;
    std::string home;
    double seconds = 0;
    std::vector<std::string> duvikArguments;
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    int index = 1;
    if (index < argc && std::string(argv[index]) == "--fastest-encoder")
        arguments.fastestEncoder = true, ++index;
    if (argc < index + 2)
        return std::nullopt;
    arguments.home = argv[index];
    arguments.seconds = std::atof(argv[index + 1]);
    index += 2;
    if (index < argc && std::string(argv[index]) == "--")
        arguments.duvikArguments.assign(argv + index + 1, argv + argc), index = argc;
    if (index != argc || !(arguments.seconds > 0))
        return std::nullopt;
    return arguments;
}

}

int main(int argc, char** argv)
{
    auto processStart = SteadyClock::now();
    auto parsed = parse(argc, argv);
    if (!parsed)
        return usage();
    const std::string& home = parsed->home;
    double seconds = parsed->seconds;
    useOffscreenDisplay();
    prepareSandbox(home);
    if (parsed->fastestEncoder)
        kit::VideoEncoderPresetChooser::shared().limitTo(kit::VideoEncoderPreset::ultrafast);

    Results results;
    const kit::DesktopWindow* desktop = nullptr;
    std::vector<std::string> words { "duvik", "--home", home };
    words.insert(words.end(), parsed->duvikArguments.begin(), parsed->duvikArguments.end());
    std::vector<char*> arguments;
    for (auto& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    int status = kit::applicationMain(int(words.size()), arguments.data(), [&] {
        return std::make_shared<DrivenDelegate>(desktop, seconds, results);
    }, [&](const kit::DesktopWindow& opened) { desktop = &opened; });
    double processCPU = processCPUSeconds();
    double processSeconds = std::chrono::duration<double>(SteadyClock::now() - processStart).count();
    if (status != 0 || !results.failure.empty() || results.moviePath.empty()) {
        std::cerr << "AppRecordingDriver: " << (results.failure.empty() ? "the application ended with status " + std::to_string(status) : results.failure) << '\n';
        return 1;
    }
    printResults(results, processCPU, processSeconds);
    return 0;
}
