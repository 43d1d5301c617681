// How well the recorded sound keeps to the picture over a long recording: the simulated phone's
// cameras film a strobe and its microphone ports hear a clicker firing at the same instants
// (once a second), the capture screen's session records them through frame routing, the mixer and
// MovieRecorder at 1080 × 1920 on a manual clock (as fast as the encoder goes, nothing dropped),
// and the movie is decoded to put each click beside its flash.
//
//     AVSyncBenchmark [--minutes=N] [Google Benchmark options]     10 simulated minutes by default
//
// Prints the mean click-to-flash offset (goal within ±21 ms), the drift between the first and the
// last minute (goal under 33 ms) and how many flashes and clicks were found, for the finished movie
// and for the movie on disk just before it is finished (what a killed process leaves); the same
// figures are the benchmark's counters.

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Harness/HeadlessCaptureScreen.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ClickAudioSource.hpp"
#include "Kit/Capture/FlashCameraSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double frameSeconds = 1.0 / 30;
double simulatedMinutes = 10;

// The phone, on a manual clock, in a sandbox of its own, filming the strobe.
class Phone {
public:
    Phone()
        : m_home(std::filesystem::temp_directory_path() / "duvik-avsync-benchmark")
    {
        std::filesystem::remove_all(m_home);
        kit::Clock::setCurrent(m_clock);
        kit::Sandbox::setRoot(m_home);
        kit::RunLoop::main().reset();
        kit::Phone::shared().reset();
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
        kit::CaptureDevice::setVideoSourceFactory([](const kit::CaptureDevice& camera) {
            return kit::FlashCameraSource::create(1 / camera.activeVideoMinFrameDuration().seconds());
        });
        kit::CaptureDevice::setAudioSourceFactory([](kit::CaptureDevicePosition) { return kit::ClickAudioSource::create(); });
    }

    ~Phone()
    {
        kit::CaptureDevice::setVideoSourceFactory(nullptr);
        kit::CaptureDevice::setAudioSourceFactory(nullptr);
        kit::RunLoop::main().reset();
        kit::Phone::shared().reset();
        kit::Clock::setCurrent(nullptr);
        std::filesystem::remove_all(m_home);
    }

    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // Drains the queue and the main run loop in turn until both are idle.
    static bool drain(kit::DispatchQueue& queue)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            bool idle = queue.waitUntilIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
            size_t ran = kit::RunLoop::main().runUntilIdle();
            if (idle && ran == 0 && queue.waitUntilIdle(std::chrono::steady_clock::now()))
                return true;
        }
        return false;
    }

private:
    std::shared_ptr<kit::ManualClock> m_clock = std::make_shared<kit::ManualClock>();
    std::filesystem::path m_home;
};

// Steps the clock frame by frame, letting the session, routing and the writer take everything
// due before the next step. False when something did not finish in time.
bool step(CaptureCamViewController& controller, MovieRecorder& recorder, int frames)
{
    bool kept = true;
    for (int frame = 0; frame < frames; ++frame) {
        kept &= controller.session()->waitUntilIdle(std::chrono::seconds(60));
        kept &= Phone::drain(*controller.dataOutputQueue());
        kept &= recorder.waitUntilWritten(std::chrono::seconds(60));
        kit::RunLoop::main().advance(kit::Clock::seconds(frameSeconds));
    }
    return kept;
}

// The recording under way: the one movie in the sandbox's tmp/.
std::filesystem::path recordingMovie()
{
    for (auto& entry : std::filesystem::directory_iterator(kit::Sandbox::temporaryDirectory())) {
        if (entry.path().extension() == ".MOV")
            return entry.path();
    }
    return {};
}

struct Recording {
    std::filesystem::path finished;
    std::optional<AVSyncReport> whileRecording; // the fragments on disk, as a killed process leaves them
    bool kept = false;
};

// Records through the capture screen.
Recording recordMovie(int frames)
{
    HeadlessCaptureScreen screen;
    auto controller = screen.controller();
    controller->setNormalizedPipFrame({ { 0.6, 0.05 }, { 0.3, 0.3 } });

    auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
    auto recorder = std::make_shared<MovieRecorder>(*controller->backMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType),
        *controller->backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType), kit::AffineTransform::identity());
    recorder->beginRecording();
    controller->setMovieRecorder(recorder);
    controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
    Recording recording;
    recording.kept = step(*controller, *recorder, frames);
    recording.whileRecording = AVSyncProbe::measure(recordingMovie());
    controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
    recording.kept &= Phone::drain(*controller->dataOutputQueue());

    std::promise<kit::URL> done;
    recorder->finishRecording([&done](const kit::URL& url) { done.set_value(url); });
    recording.finished = done.get_future().get().path();
    return recording;
}

void report(benchmark::State& state, const AVSyncReport& found)
{
    double mean = found.meanOffsetSeconds() * 1000;
    double drift = found.driftSeconds().value_or(0) * 1000;
    std::printf("flashes %zu, clicks %zu, paired %zu\n", found.flashes.size(), found.clicks.size(), found.pairs.size());
    std::printf("mean click-to-flash offset %+.2f ms (goal within ±21 ms)\n", mean);
    std::printf("largest offset %+.2f ms\n", found.largestOffsetSeconds() * 1000);
    std::printf("drift, last minute less first %+.2f ms (goal under 33 ms)\n", drift);
    state.counters["mean_offset_ms"] = mean;
    state.counters["drift_ms"] = drift;
    state.counters["largest_offset_ms"] = found.largestOffsetSeconds() * 1000;
    state.counters["flashes"] = double(found.flashes.size());
    state.counters["clicks"] = double(found.clicks.size());
    state.counters["pairs"] = double(found.pairs.size());
}

void BM_AVSyncOverALongRecording(benchmark::State& state)
{
    for (auto _ : state) {
        Phone phone;
        int frames = int(std::lround(simulatedMinutes * 60 / frameSeconds));
        auto start = std::chrono::steady_clock::now();
        auto recording = recordMovie(frames);
        auto recorded = std::chrono::steady_clock::now();
        std::string error;
        auto found = AVSyncProbe::measure(recording.finished, &error);
        auto decoded = std::chrono::steady_clock::now();
        if (!recording.kept)
            std::printf("the pipeline did not keep up with the manual clock: some waits timed out\n");
        if (!found) {
            state.SkipWithError(("the movie could not be measured: " + error).c_str());
            return;
        }
        std::printf("recorded %.0f simulated s in %.1f s, decoded in %.1f s\n", simulatedMinutes * 60, std::chrono::duration<double>(recorded - start).count(),
            std::chrono::duration<double>(decoded - recorded).count());
        report(state, *found);
        if (recording.whileRecording) {
            auto& killed = *recording.whileRecording;
            std::printf("as a killed process leaves it (the last fragment still open): paired %zu, mean offset %+.2f ms, largest %+.2f ms, drift %+.2f ms\n",
                killed.pairs.size(), killed.meanOffsetSeconds() * 1000, killed.largestOffsetSeconds() * 1000, killed.driftSeconds().value_or(0) * 1000);
            state.counters["killed_mean_offset_ms"] = killed.meanOffsetSeconds() * 1000;
            state.counters["killed_drift_ms"] = killed.driftSeconds().value_or(0) * 1000;
        }
    }
}

BENCHMARK(BM_AVSyncOverALongRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument.starts_with("--minutes="))
            simulatedMinutes = std::max(0.1, std::atof(argument.c_str() + 10));
        else
            arguments.push_back(argv[index]);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
