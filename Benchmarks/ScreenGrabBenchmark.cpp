// What the X11 screen costs as a camera, on Xvfbs of its own:
// - GrabAndFit: one frame of a 1920 x 1080 or 3840 x 2160 screen, grabbed through shared memory
//   and fitted into a BGRA buffer by one pixman pass, for the shapes a session asks for (same
//   size, smaller, portrait);
// - ScreenAt30: X11ScreenSource delivering a 1920 x 1080 screen as 1920 x 1080 at 30 frames a second for a few seconds,
//   with the CPU it takes in this process (grab thread) and in the X server (the copy into shared
//   memory), as percentages of one core, and the frames it lost.

#include "Kit/Capture/X11/LetterboxScaler.hpp"
#include "Kit/Capture/X11/ScreenFrameLayout.hpp"
#include "Kit/Capture/X11/X11ScreenGrabber.hpp"
#include "Kit/Capture/X11/X11ScreenSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"
#include "ProcessUsage.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One server per screen size, for the whole run.
kit::testing::XvfbServer& server(int width = 1920, int height = 1080)
{
    static std::map<std::pair<int, int>, std::unique_ptr<kit::testing::XvfbServer>> servers;
    auto& xvfb = servers[{ width, height }];
    if (!xvfb)
        xvfb = std::make_unique<kit::testing::XvfbServer>(width, height, 24);
    return *xvfb;
}

// User and system CPU seconds of another process, from /proc/<pid>/stat (fields 14 and 15).
double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void GrabAndFit(benchmark::State& state)
{
    auto& xvfb = server(int(state.range(0)), int(state.range(1)));
    if (!xvfb.isRunning())
        return state.SkipWithError(xvfb.failure().c_str());
    std::string error;
    auto grabber = kit::X11ScreenGrabber::open(xvfb.displayName(), error);
    if (!grabber)
        return state.SkipWithError(error.c_str());
    int width = int(state.range(2)), height = int(state.range(3));
    auto frame = kit::PixelBuffer::create(kit::PixelFormat::bgra, width, height);
    kit::LetterboxScaler scaler;
    for (auto _ : state) {
        auto layout = kit::ScreenFrameLayout::fit(grabber->width(), grabber->height(), 1, width, height);
        const uint8_t* pixels = grabber->grab(layout.grab, 2s, error);
        if (!pixels)
            return state.SkipWithError(error.c_str());
        scaler.scale(pixels, layout, *frame);
    }
}
BENCHMARK(GrabAndFit)
    ->Args({ 1920, 1080, 1920, 1080 })
    ->Args({ 1920, 1080, 1280, 720 })
    ->Args({ 1920, 1080, 1080, 1920 })
    ->Args({ 3840, 2160, 1920, 1080 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ScreenAt30(benchmark::State& state)
{
    if (!server().isRunning())
        return state.SkipWithError(server().failure().c_str());
    for (auto _ : state) {
        kit::X11ScreenSource source(server().displayName());
        source.configure(1920, 1080, kit::PixelFormat::bgra);
        std::atomic<int> frames { 0 }, lost { 0 };
        double clientBefore = benchmarks::processCPUSeconds(), serverBefore = cpuSecondsOf(server().pid());
        auto started = std::chrono::steady_clock::now();
        std::string error;
        // Counters only: the handler runs on the grab thread and drops each buffer at once.
        if (!source.start(30, [&](kit::LiveVideoSource::Frame frame) { ++frames; lost += frame.lostBefore; }, error))
            return state.SkipWithError(error.c_str());
        std::this_thread::sleep_for(5s);
        source.stop();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.counters["frames_per_second"] = frames.load() / seconds;
        state.counters["lost"] = lost.load();
        state.counters["client_cpu_percent"] = 100 * (benchmarks::processCPUSeconds() - clientBefore) / seconds;
        state.counters["xserver_cpu_percent"] = 100 * (cpuSecondsOf(server().pid()) - serverBefore) / seconds;
    }
}
BENCHMARK(ScreenAt30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}

BENCHMARK_MAIN();
