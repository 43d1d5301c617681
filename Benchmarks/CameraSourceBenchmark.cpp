// What the simulated cameras cost: one second of both synthetic cameras at 1080 x 1920 and 30
// frames per second (60 frames), each buffer released as soon as it is made. The counter
// "percentOfOneCore" is the CPU time of that second over the second itself; the goal is under 15.

#include "Kit/Capture/SensorGrainSource.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr int framesPerSecond = 30;

double threadCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The real-time benchmark's cameras: the same scenes under sensor grain.
template<bool grain>
void BM_BothSyntheticCamerasForOneSecond(benchmark::State& state)
{
    std::unique_ptr<kit::VideoSource> back = kit::SyntheticCameraSource::makeBack();
    std::unique_ptr<kit::VideoSource> front = kit::SyntheticCameraSource::makeFront();
    if (grain) {
        back = kit::SensorGrainSource::create(std::move(back));
        front = kit::SensorGrainSource::create(std::move(front));
    }
    back->configure(frameWidth, frameHeight, kit::PixelFormat::lossyBGRA);
    front->configure(frameWidth, frameHeight, kit::PixelFormat::lossyBGRA);
    int64_t index = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        double start = threadCPUSeconds();
        for (int frame = 0; frame < framesPerSecond; ++frame, ++index) {
            benchmark::DoNotOptimize(back->makeFrame(index));
            benchmark::DoNotOptimize(front->makeFrame(index));
        }
        cpuSeconds += threadCPUSeconds() - start;
    }
    // One iteration is one second of capture, so CPU seconds per iteration is the share of a core.
    state.counters["percentOfOneCore"] = 100 * cpuSeconds / double(state.iterations());
    state.counters["millisecondsPerFrame"] = 1000 * cpuSeconds / double(state.iterations() * 2 * framesPerSecond);
}
BENCHMARK(BM_BothSyntheticCamerasForOneSecond<false>)->Name("BM_BothSyntheticCamerasForOneSecond")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothSyntheticCamerasForOneSecond<true>)->Name("BM_BothSyntheticCamerasUnderGrainForOneSecond")->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
