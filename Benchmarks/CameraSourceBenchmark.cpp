// What the simulated cameras cost: one second of both cameras at 30 frames per second (60
// frames), each buffer released as soon as it is made. The counter "percentOfOneCore" is the CPU
// time of that second over the second itself; the goal is under 15.
//
// The identity pattern (with and without sensor grain) at 1080 x 1920; the phone's own cameras,
// the drawn worlds under grain as DefaultSources makes them, at their 1920 x 1080 format held in
// portrait: as they start, and with the back camera zoomed 2x and both lights on. Painting a
// world's still parts (each configure and each turn of the phone) is timed apart, per camera.

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/DefaultSources.hpp"
#include "Kit/Capture/SensorGrainSource.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/UI/Application/Screen.hpp"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr int sensorWidth = 1920;
constexpr int sensorHeight = 1080;
constexpr int framesPerSecond = 30;

double threadCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runBothCameras(benchmark::State& state, kit::VideoSource& back, kit::VideoSource& front)
{
    int64_t index = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        double start = threadCPUSeconds();
        for (int frame = 0; frame < framesPerSecond; ++frame, ++index) {
            benchmark::DoNotOptimize(back.makeFrame(index));
            benchmark::DoNotOptimize(front.makeFrame(index));
        }
        cpuSeconds += threadCPUSeconds() - start;
    }
    // One iteration is one second of capture, so CPU seconds per iteration is the share of a core.
    state.counters["percentOfOneCore"] = 100 * cpuSeconds / double(state.iterations());
    state.counters["millisecondsPerFrame"] = 1000 * cpuSeconds / double(state.iterations() * 2 * framesPerSecond);
}

// The real-time benchmark's cameras once were these: the pattern under sensor grain.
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
    runBothCameras(state, *back, *front);
}
BENCHMARK(BM_BothSyntheticCamerasForOneSecond<false>)->Name("BM_BothSyntheticCamerasForOneSecond")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothSyntheticCamerasForOneSecond<true>)->Name("BM_BothSyntheticCamerasUnderGrainForOneSecond")->Unit(benchmark::kMillisecond);

// The phone's two cameras as the application finds them, on a phone just switched on.
struct PhoneCameras {
    PhoneCameras()
    {
        kit::Phone::shared().reset();
        kit::Screen::main().reset();
        back = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, kit::MediaType::video, kit::CaptureDevicePosition::back);
        front = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, kit::MediaType::video, kit::CaptureDevicePosition::front);
    }
    ~PhoneCameras() { kit::Screen::main().reset(); }

    std::shared_ptr<kit::CaptureDevice> back, front;
};

template<bool zoomedAndLit>
void BM_BothSceneCamerasUnderGrainForOneSecond(benchmark::State& state)
{
    PhoneCameras cameras;
    if (zoomedAndLit) {
        cameras.back->lockForConfiguration();
        cameras.back->setVideoZoomFactor(2);
        cameras.back->setTorchModeOnWithLevel(1);
        cameras.back->unlockForConfiguration();
        kit::Screen::main().setBrightness(1);
    }
    auto back = kit::DefaultSources::makeVideoSource(*cameras.back);
    auto front = kit::DefaultSources::makeVideoSource(*cameras.front);
    back->configure(sensorWidth, sensorHeight, kit::PixelFormat::lossyBGRA);
    front->configure(sensorWidth, sensorHeight, kit::PixelFormat::lossyBGRA);
    runBothCameras(state, *back, *front);
}
BENCHMARK(BM_BothSceneCamerasUnderGrainForOneSecond<false>)->Name("BM_BothSceneCamerasUnderGrainForOneSecond")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothSceneCamerasUnderGrainForOneSecond<true>)->Name("BM_BothSceneCamerasZoomedAndLitUnderGrainForOneSecond")->Unit(benchmark::kMillisecond);

// Painting one camera's still parts, as a configure or a turn of the phone does.
template<kit::CaptureDevicePosition position>
void BM_SceneCameraConfigure(benchmark::State& state)
{
    PhoneCameras cameras;
    auto source = kit::DefaultSources::makeVideoSource(position == kit::CaptureDevicePosition::back ? *cameras.back : *cameras.front);
    source->configure(sensorWidth, sensorHeight, kit::PixelFormat::lossyBGRA); // the grain's tile, once
    for (auto _ : state)
        benchmark::DoNotOptimize(source->configure(sensorWidth, sensorHeight, kit::PixelFormat::lossyBGRA));
}
BENCHMARK(BM_SceneCameraConfigure<kit::CaptureDevicePosition::back>)->Name("BM_BackSceneCameraConfigure")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCameraConfigure<kit::CaptureDevicePosition::front>)->Name("BM_FrontSceneCameraConfigure")->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
