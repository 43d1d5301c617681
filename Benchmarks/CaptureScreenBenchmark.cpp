// The capture screen's main-thread work for one camera frame while it records: the PiP window
// dragged a step (each callback recomputes the normalized frame), the time label updated, a
// layout pass of the whole screen, and whatever the queues handed to the main run loop. The screen
// is the storyboard's, at the default 390 × 844 point phone; the session films and records
// 1080 × 1920 on the real clock meanwhile, so the main thread shares the cores with the cameras,
// the mixer and the encoder as it does on a phone.
//
//     CaptureScreenBenchmark [Google Benchmark options]
//
// Reports the time per frame beside the frame period (33.3 ms at 30 fps; goal under 2 ms), and the
// recording's frames and the frames it lost, counted wherever a stage dropped one.

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr double framePeriodMilliseconds = 1000.0 / 30;

bool runMainUntil(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        kit::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RecordingScreen {
public:
    RecordingScreen()
        : m_home(std::filesystem::temp_directory_path() / "duvik-capture-screen-benchmark")
    {
        std::filesystem::remove_all(m_home);
        kit::Sandbox::setRoot(m_home);
        kit::RunLoop::main().reset();
        kit::Phone::shared().reset();
        for (auto service : { kit::PrivacyService::camera, kit::PrivacyService::microphone, kit::PrivacyService::photoLibrary })
            kit::Phone::shared().controls().setPermission(service, kit::AuthorizationStatus::authorized);

        CaptureCamViewController::registerClass();
        m_controller = R::storyboard::captureCam().captureCamViewController.instantiate<CaptureCamViewController>();
        m_window = std::make_shared<kit::Window>();
        m_window->setRootViewController(m_controller);
        m_window->makeKeyAndVisible();
        m_controller->setupView();
        m_controller->setupCamera();
        m_running = runMainUntil([this] { return m_controller->session()->isRunning(); });
        m_drag = std::dynamic_pointer_cast<kit::PanGestureRecognizer>(m_controller->pipScreenView->gestureRecognizers().front());
    }

    ~RecordingScreen()
    {
        m_controller.reset();
        m_window.reset();
        kit::RunLoop::main().reset();
        kit::Phone::shared().reset();
        std::filesystem::remove_all(m_home);
    }

    bool startRecording()
    {
        kit::UserInput::tap(m_controller->recordButton.lock());
        m_recorder = {};
        return m_running && runMainUntil([this] {
            m_recorder = m_controller->movieRecorder();
            return m_recorder && m_recorder->isRecording();
        });
    }

    // One frame's worth of the main thread's work.
    void frame(int step)
    {
        double dx = step % 2 ? 1 : -1;
        kit::UserInput::pan(m_drag, { { 0, 0 }, { dx, 0 } });
        m_controller->timerTick();
        m_controller->view()->layoutIfNeeded();
        kit::RunLoop::main().runUntilIdle();
    }

    // Stops the recording and waits for its movie to reach the library.
    bool stopRecording()
    {
        kit::UserInput::tap(m_controller->recordButton.lock());
        return runMainUntil([] { return kit::Application::shared().backgroundTasks().empty(); });
    }

    const std::shared_ptr<MovieRecorder>& recorder() const { return m_recorder; }

private:
    std::filesystem::path m_home;
    std::shared_ptr<CaptureCamViewController> m_controller;
    std::shared_ptr<kit::Window> m_window;
    std::shared_ptr<kit::PanGestureRecognizer> m_drag;
    std::shared_ptr<MovieRecorder> m_recorder;
    bool m_running { false };
};

void BM_CaptureScreenMainThreadPerFrame(benchmark::State& state)
{
    RecordingScreen screen;
    if (!screen.startRecording()) {
        state.SkipWithError("the capture screen did not start recording");
        return;
    }
    // One iteration a frame period, as the screen gets them: the main thread waits for the next
    // frame outside the timing, and leaves the cores to the recording meanwhile.
    int step = 0;
    for (auto _ : state) {
        auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(framePeriodMilliseconds * 1000));
        screen.frame(step++);
        state.PauseTiming();
        std::this_thread::sleep_until(next);
        state.ResumeTiming();
    }
    bool saved = screen.stopRecording(); // after the timed loop
    if (!saved) {
        state.SkipWithError("the recording was not saved");
        return;
    }
    state.counters["framePeriodMs"] = framePeriodMilliseconds;
    state.counters["recordedFrames"] = double(screen.recorder()->videoFrameCount());
    state.counters["droppedFrames"] = double(screen.recorder()->droppedVideoFrameCount());
}
// Ten seconds of recording.
BENCHMARK(BM_CaptureScreenMainThreadPerFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}

BENCHMARK_MAIN();
