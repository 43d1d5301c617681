// What the simulated phone costs while the capture screen's session runs: both cameras at
// 1080 × 1920 and 30 fps through their portrait connections (the front one mirrored) to the data
// outputs and the preview layers, and both microphone ports. Reported as the share of one core
// the process spends per second of streaming, on the real clock.

#include "Kit/Capture/AudioDataOutput.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Capture/FrameOrienter.hpp"
#include "Kit/Capture/VideoDataOutput.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

// Counts what arrives and lets it go at once, as a consumer that keeps up would.
class CountingDelegate : public kit::CaptureDataOutputSampleBufferDelegate {
public:
    // Every buffer from all four data outputs lands here, since they share one delegate. The
    // counter is atomic because the data output queue increments it while the benchmark thread
    // reads it.
    void captureOutputDidOutputSampleBuffer(kit::CaptureOutput&, const std::shared_ptr<kit::SampleBuffer>&, kit::CaptureConnection*) override { ++delivered; }
    std::atomic<int> delivered { 0 };
};

// CPU time used so far by all threads of the process, in seconds; for example 3 s and 250,000,000
// ns give 3.25.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Points the sandbox at a fixed temporary folder and resets the simulated phone. It then grants
// camera and microphone access before any capture device is asked for.
void startPhone()
{
    auto home = std::filesystem::temp_directory_path() / "duvik-capture-benchmark";
    kit::Sandbox::setRoot(home);
    kit::Phone::shared().reset();
    kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
    kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
}

// One queue and one delegate serve every output, so the delegate's count is the total across both
// cameras and both microphone ports. The vectors hold the outputs and preview layers for as long
// as the session runs.
struct Session {
    std::shared_ptr<kit::CaptureMultiCamSession> session = kit::CaptureMultiCamSession::create();
    std::shared_ptr<kit::DispatchQueue> queue = kit::DispatchQueue::create("data output queue");
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::vector<std::shared_ptr<kit::CaptureOutput>> outputs;
    std::vector<std::shared_ptr<kit::CaptureVideoPreviewLayer>> layers;

    // Input and output are added with no implicit connections, so the camera's first port can be
    // wired by hand to two consumers: the video data output and a preview layer.
    void attachCamera(kit::CaptureDevicePosition position)
    {
        auto device = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, kit::MediaType::video, position);
        auto input = kit::CaptureDeviceInput::create(device).input;
        session->addInputWithNoConnections(input);
        auto port = input->ports().front();
        auto output = std::make_shared<kit::VideoDataOutput>();
        session->addOutputWithNoConnections(output);
        output->setSampleBufferDelegate(delegate, queue);
        auto data = kit::CaptureConnection::create({ port }, output);
        session->addConnection(data);
        data->setVideoOrientation(kit::CaptureVideoOrientation::portrait);
        auto layer = std::make_shared<kit::CaptureVideoPreviewLayer>();
        layer->setSessionWithNoConnection(session);
        auto preview = kit::CaptureConnection::create(port, layer);
        session->addConnection(preview);
        // For the front camera, automatic mirroring is switched off before mirroring is forced on.
        // Both connections get the same setting, so the delivered frames and the preview show the
        // same side.
        if (position == kit::CaptureDevicePosition::front) {
            for (auto& connection : { data, preview }) {
                connection->setAutomaticallyAdjustsVideoMirroring(false);
                connection->setVideoMirrored(true);
            }
        }
        outputs.push_back(output);
        layers.push_back(layer);
    }

    // One audio input feeds two audio data outputs. Each is connected to the port chosen by media
    // type, device type and position, one for the back and one for the front.
    void attachMicrophone()
    {
        auto device = kit::CaptureDevice::defaultDevice(kit::MediaType::audio);
        auto input = kit::CaptureDeviceInput::create(device).input;
        session->addInputWithNoConnections(input);
        for (auto position : { kit::CaptureDevicePosition::back, kit::CaptureDevicePosition::front }) {
            auto output = std::make_shared<kit::AudioDataOutput>();
            session->addOutputWithNoConnections(output);
            output->setSampleBufferDelegate(delegate, queue);
            session->addConnection(kit::CaptureConnection::create(input->portsWithMediaType(kit::MediaType::audio, device->deviceType(), position), output));
            outputs.push_back(output);
        }
    }
};

void BM_DeliverBothCameras(benchmark::State& state)
{
    // Begin and commit bracket the configuration, so both cameras and the microphone outputs are
    // applied together before the session starts.
    startPhone();
    Session capture;
    capture.session->beginConfiguration();
    capture.attachCamera(kit::CaptureDevicePosition::back);
    capture.attachCamera(kit::CaptureDevicePosition::front);
    capture.attachMicrophone();
    capture.session->commitConfiguration();
    capture.session->startRunning();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // pools filled, caches warm

    double cpu = 0, wall = 0;
    // Deliveries during warm-up are subtracted later, so the rate covers only the timed seconds.
    int deliveredBefore = capture.delegate->delivered;
    // Each iteration is one second of streaming on the real clock, with this thread asleep so it
    // adds almost nothing itself. The CPU time of the whole process over that second is what the
    // manual time records.
    for (auto _ : state) {
        auto wallStart = std::chrono::steady_clock::now();
        double cpuStart = processSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += processSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime(processSeconds() - cpuStart);
    }
    capture.session->stopRunning();
    // For example, 0.9 s of CPU over 3.0 s of wall time gives 30, that is 30 % of one core.
    state.counters["core_percent"] = 100 * cpu / wall;
    // Video and audio buffers are counted together, across all four outputs.
    state.counters["buffers_per_second"] = (capture.delegate->delivered - deliveredBefore) / wall;
}

// One quarter turn of a camera frame, the work a portrait connection adds to each frame.
void BM_TurnFrame(benchmark::State& state)
{
    auto frame = kit::PixelBuffer::create(kit::PixelFormat::bgra, 1920, 1080);
    kit::FrameOrienter orienter;
    // One quarter turn. The second field is true only for Arg(1), so the two runs differ in that
    // field alone.
    kit::FrameTransform transform { 1, state.range(0) != 0 };
    for (auto _ : state)
        benchmark::DoNotOptimize(orienter.apply(*frame, transform));
}

}

// With manual time, the reported time per iteration is the process's CPU seconds per second of
// streaming. Three iterations give about three seconds of measured streaming.
BENCHMARK(BM_DeliverBothCameras)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
