// What the movie looks like, driven for Benchmarks/recording-quality.sh: the two cameras' drawn
// worlds under sensor grain (the simulated phone's own sensors, turned upright as the connections
// turn them), composed by PiPVideoMixer as the app composes them, recorded at 30 frames a second in
// real time through the writer's real-time path at 10.5 Mbit/s, 1080 x 1920. A frame the writer has
// no room for yet waits for it (the app would drop it), so that the movie has every frame.
//
//   QualityDriver record DIR FRAMES [--probe]
//
// With --probe the writer's encoder is first measured on the machine, as the application does at
// launch, so the recording uses the preset the machine holds; without it the writer knows nothing
// yet and uses ultrafast. Every composed frame also goes to DIR/reference.yuv as the YUV 4:2:0 the
// encoder was given (the writer's own conversion), so that comparing the decoded movie with it
// measures what the encoder lost. Results are "result <name> <value>" lines on standard output
// (the movie's path as "result movie <path>"); everything else there is the console.

#include "Classes/Capture/PiPVideoMixer.hpp"
#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/Capture/Scene/SceneCameraSource.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Kit/Writer/BGRAToYUVConverter.hpp"
#include "Kit/Writer/OutputSettings.hpp"
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr int frameRate = 30;
constexpr int64_t averageBitRate = 10'500'000;
constexpr int retainedBufferCountHint = 3;
// Portrait, as the capture connections turn the sensors' pictures; the front camera mirrored.
constexpr kit::FrameTransform backTurn { 1, false };
constexpr kit::FrameTransform frontTurn { 1, true };
const kit::Rect pipFrame = kit::Rect::make(0.5, 0.25, 0.3, 0.2);

void printResult(const std::string& name, const std::string& value)
{
    std::cout << "result " << name << ' ' << value << std::endl;
}

kit::OutputSettings videoSettings()
{
    kit::OutputSettings compression {
        { kit::SettingKey::averageBitRate, averageBitRate },
        { kit::SettingKey::expectedFrameRate, frameRate },
        { kit::SettingKey::maxKeyFrameInterval, frameRate },
        { kit::SettingKey::profileLevel, kit::VideoProfileLevel::h264High },
    };
    return {
        { kit::SettingKey::videoCodec, kit::VideoCodecType::h264 },
        { kit::SettingKey::videoWidth, frameWidth },
        { kit::SettingKey::videoHeight, frameHeight },
        { kit::SettingKey::videoCompressionProperties, compression },
    };
}

// One camera: its drawn world, grained, turned upright.
class Camera {
public:
    Camera(std::unique_ptr<kit::SceneCameraSource> source, kit::FrameTransform turn)
        : m_source(std::move(source))
        , m_turn(turn)
    {
        m_configured = m_source && m_source->configure(frameHeight, frameWidth, kit::PixelFormat::bgra);
    }

    bool isReady() const { return m_configured; }
    std::shared_ptr<kit::PixelBuffer> frame(int64_t index) { return m_source->makeTurnedFrame(index, m_turn); }

private:
    std::unique_ptr<kit::SceneCameraSource> m_source;
    kit::FrameTransform m_turn;
    bool m_configured { false };
};

// The composed frame as the encoder gets it, appended to the reference file.
bool writeReference(kit::PixelBuffer& frame, std::ofstream& reference, std::vector<uint8_t>& yuv)
{
    size_t lumaSize = size_t(frameWidth) * frameHeight, chromaSize = lumaSize / 4;
    yuv.resize(lumaSize + 2 * chromaSize);
    frame.lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
    kit::BGRAToYUVConverter::convert(frame.baseAddress(), frame.bytesPerRow(), frameWidth, frameHeight,
        { yuv.data(), frameWidth, yuv.data() + lumaSize, frameWidth / 2, yuv.data() + lumaSize + chromaSize, frameWidth / 2 });
    frame.unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
    reference.write(reinterpret_cast<const char*>(yuv.data()), std::streamsize(yuv.size()));
    return bool(reference);
}

void announcePreset(bool probed)
{
    auto& chooser = kit::VideoEncoderPresetChooser::shared();
    if (probed && !chooser.waitForProbe(std::chrono::minutes(2))) {
        std::cout << "the probe did not finish" << std::endl;
        return;
    }
    auto preset = chooser.presetFor(frameWidth, frameHeight, frameRate);
    printResult("preset", kit::videoEncoderPresetName(preset));
    auto speeds = chooser.speeds();
    auto fps = [&](kit::VideoEncoderPreset measured) {
        auto& speed = speeds[size_t(measured)];
        return speed ? std::to_string(*speed / (double(frameWidth) * frameHeight)) : std::string("nan");
    };
    printResult("preset_measured_fps", fps(preset));
    // Every preset the probe reached, the one too slow included.
    for (auto measured : kit::videoEncoderPresets)
        if (speeds[size_t(measured)])
            printResult(std::string("probe_fps_") + kit::videoEncoderPresetName(measured), fps(measured));
}

int record(const std::string& directory, int frameCount, bool probe)
{
    if (probe)
        kit::VideoEncoderPresetChooser::shared().probeInBackground(frameWidth, frameHeight, frameRate);
    Camera back(kit::SceneCameraSource::makeBack(), backTurn);
    Camera front(kit::SceneCameraSource::makeFront(), frontTurn);
    if (!back.isReady() || !front.isReady())
        return 1;
    announcePreset(probe);

    PiPVideoMixer mixer;
    auto first = back.frame(0);
    if (!first || first->width() != frameWidth || first->height() != frameHeight) {
        std::cout << "the back camera gave no upright frame" << std::endl;
        return 1;
    }
    mixer.prepare(kit::FormatDescription::createForImageBuffer(*first), retainedBufferCountHint);
    mixer.setPipFrame(pipFrame);

    auto url = kit::URL::fileURL(directory + "/quality.mov");
    auto writer = kit::AssetWriter::create(url, kit::AssetWriter::FileType::quickTimeMovie);
    auto input = kit::AssetWriterInput::create(kit::MediaType::video, videoSettings());
    input->setExpectsMediaDataInRealTime(true);
    writer->add(input);
    if (!writer->startWriting())
        return 1;
    writer->startSessionAtSourceTime(kit::MediaTime::zero());

    std::ofstream reference(directory + "/reference.yuv", std::ios::binary);
    std::vector<uint8_t> yuv;
    int appended = 0;
    auto start = SteadyClock::now();
    for (int index = 0; index < frameCount; ++index) {
        // A camera's pace: frame n is due n / 30 s after the first.
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(index) * 1'000'000 / frameRate));
        auto mixed = mixer.compose(back.frame(index), front.frame(index));
        if (!mixed || !writeReference(*mixed, reference, yuv))
            return 1;
        kit::SampleTimingInfo timing;
        timing.presentationTimeStamp = kit::MediaTime::make(index, frameRate);
        auto sample = kit::SampleBuffer::createForImageBuffer(mixed, true, mixer.outputFormatDescription(), timing).sampleBuffer;
        // Every frame is measured: one the input has no room for yet waits instead of being dropped.
        while (!input->isReadyForMoreMediaData() && writer->status() == kit::AssetWriterStatus::writing)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (input->append(sample))
            ++appended;
    }
    input->markAsFinished();
    std::promise<void> finished;
    writer->finishWriting([&finished] { finished.set_value(); });
    finished.get_future().wait();
    if (writer->status() != kit::AssetWriterStatus::completed) {
        std::cout << "the movie failed: " << writer->error().value_or("") << std::endl;
        return 1;
    }
    printResult("frames", std::to_string(frameCount));
    printResult("frames_appended", std::to_string(appended));
    printResult("frames_dropped_late", std::to_string(input->lateDroppedCount()));
    printResult("movie", url.path());
    return 0;
}

int usage()
{
    std::cerr << "usage: QualityDriver record DIR FRAMES [--probe]\n";
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 4 || std::string(argv[1]) != "record")
        return usage();
    std::string directory = argv[2];
    kit::Sandbox::setRoot(directory);
    bool probe = argc > 4 && std::string(argv[4]) == "--probe";
    return record(directory, std::stoi(argv[3]), probe);
}
