// The recording path, driven for Benchmarks/recording-vs-ffmpeg.sh and
// Benchmarks/realtime-recording.sh: H.264 + AAC movies at 1080 × 1920, 30 frames per second.
//
//   RecordingDriver pictures DIR              the pre-drawn pictures as raw BGRA, for ffmpeg to read
//   RecordingDriver offline DIR [FRAMES]      composed frames from PiPVideoMixer into the writer, as
//                                             fast as the machine goes (300 frames by default)
//   RecordingDriver composed DIR              the offline job's composed frames, converted as the
//                                             writer converts them, as raw YUV 4:2:0 (one cycle of
//                                             them: the offline job's frames repeat it), for
//                                             libx264 alone to encode
//   RecordingDriver probe DIR MOVIE           the video frames of a movie, the numbers of its first
//                                             and last (time times 30) and the sound's length
//   RecordingDriver realtime DIR SECONDS      the app's whole path in real time: the simulated
//                                             phone's cameras (with sensor grain) and microphone,
//                                             the capture session, the data outputs (which drop
//                                             late frames), the capture screen's frame routing,
//                                             the mixer and MovieRecorder
//   RecordingDriver starts DIR COUNT SECONDS  the same path, the session running a second first,
//                                             then COUNT recordings begun and ended as the record
//                                             button does it, SECONDS each, every movie decoded
//                                             from the photo library: the frames lost at each start
//
// DIR is the sandbox root (the movie goes to DIR/tmp). Results are "result <name> <value>" lines
// on standard output; everything else there is the console.

#include "Benchmarks/ProcessUsage.hpp"
#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/PiPVideoMixer.hpp"
#include "Classes/Harness/HeadlessCaptureScreen.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/Photos/AssetMediaType.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Kit/Writer/BGRAToYUVConverter.hpp"
#include "Kit/Writer/OutputSettings.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace benchmarks;

using SteadyClock = std::chrono::steady_clock;

constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr int frameRate = 30;
constexpr int sampleRate = 48000;
// About what a microphone delivers at a time.
constexpr int audioChunkSamples = 1024;
// What the capture output recommends for H.264 at 1080 × 1920 and 30 frames per second; it
// will come from the video data output's recommended settings once the session offers them.
constexpr int64_t averageBitRate = 10'500'000;
constexpr int keyFrameInterval = 30;
// As the app's frame routing prepares the mixer.
constexpr int retainedBufferCountHint = 3;
// Distinct pictures per camera, cycled: enough that consecutive frames differ, few enough that
// drawing them costs nothing beside the recording.
constexpr int pictureCount = 4;
const kit::Rect pipFrame = kit::Rect::make(0.5, 0.25, 0.3, 0.2);

void printResult(const std::string& name, double value)
{
    std::cout << "result " << name << ' ' << value << std::endl;
}

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

kit::OutputSettings videoSettings()
{
    kit::OutputSettings compression {
        { kit::SettingKey::averageBitRate, averageBitRate },
        { kit::SettingKey::expectedFrameRate, frameRate },
        { kit::SettingKey::maxKeyFrameInterval, keyFrameInterval },
    };
    return {
        { kit::SettingKey::videoCodec, kit::VideoCodecType::h264 },
        { kit::SettingKey::videoWidth, frameWidth },
        { kit::SettingKey::videoHeight, frameHeight },
        { kit::SettingKey::videoCompressionProperties, compression },
    };
}

kit::OutputSettings audioSettings()
{
    return {
        { kit::SettingKey::formatID, kit::AudioFormatID::mpeg4AAC },
        { kit::SettingKey::sampleRate, sampleRate },
        { kit::SettingKey::numberOfChannels, 1 },
    };
}

uint32_t bgra(int r, int g, int b)
{
    auto clamp = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return clamp(b) | clamp(g) << 8 | clamp(r) << 16 | 0xFF000000u;
}

// The pictures change where something moves and stay still elsewhere, as ffmpeg's testsrc2 does:
// libx264 spends about the same CPU time on 300 frames of either (measured on YUV files of
// both), so the comparison with ffmpeg's own test sources weighs the pipelines, not the
// pictures. A picture that changes everywhere at each frame (a colour shift, sensor grain)
// nearly doubles the encoder's work.
//
// The full-screen camera: a colour gradient with a white box that moves from picture to picture.
uint32_t fullScreenPixel(int x, int y, int picture)
{
    int boxX = 100 + picture * 200, boxY = 300 + picture * 300;
    if (x >= boxX && x < boxX + 240 && y >= boxY && y < boxY + 240)
        return bgra(250, 250, 250);
    return bgra(x * 255 / frameWidth, y * 255 / frameHeight, 128);
}

// The PiP camera: vertical colour bars that slide sideways from picture to picture.
uint32_t pipPixel(int x, int y, int picture)
{
    static const uint32_t bars[] = { bgra(192, 192, 192), bgra(192, 192, 0), bgra(0, 192, 192), bgra(0, 192, 0), bgra(192, 0, 192), bgra(192, 0, 0), bgra(0, 0, 192), bgra(16, 16, 16) };
    if (y > frameHeight * 3 / 4)
        return bgra(x * 255 / frameWidth, 64, 255 - x * 255 / frameWidth);
    return bars[((x + picture * 24) * 8 / frameWidth) % 8];
}

template<typename Pixel>
std::vector<std::shared_ptr<kit::PixelBuffer>> drawPictures(Pixel pixel)
{
    std::vector<std::shared_ptr<kit::PixelBuffer>> pictures;
    for (int picture = 0; picture < pictureCount; ++picture) {
        auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, frameWidth, frameHeight);
        buffer->lockBaseAddress();
        for (int y = 0; y < frameHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow());
            for (int x = 0; x < frameWidth; ++x)
                row[x] = pixel(x, y, picture);
        }
        buffer->unlockBaseAddress();
        pictures.push_back(std::move(buffer));
    }
    return pictures;
}

// The two cameras' pictures, and the mixer that composes them as the app's frame routing does.
class Cameras {
public:
    Cameras()
        // Lambdas, not the functions' addresses, so that the drawing loops inline them: the
        // process's time is measured whole, and this is not the recording's work.
        : m_fullScreen(drawPictures([](int x, int y, int picture) { return fullScreenPixel(x, y, picture); }))
        , m_pip(drawPictures([](int x, int y, int picture) { return pipPixel(x, y, picture); }))
    {
        m_mixer.prepare(kit::FormatDescription::createForImageBuffer(*m_fullScreen[0]), retainedBufferCountHint);
        m_mixer.setPipFrame(pipFrame);
    }

    bool isReady() const { return m_mixer.isPrepared(); }

    // Frame `index` composed (the pass still running) and wrapped as routing wraps it.
    std::shared_ptr<kit::SampleBuffer> composedFrame(int index)
    {
        auto mixed = m_mixer.compose(m_fullScreen[size_t(index % pictureCount)], m_pip[size_t((index + 1) % pictureCount)]);
        if (!mixed)
            return nullptr;
        kit::SampleTimingInfo timing;
        timing.presentationTimeStamp = kit::MediaTime::make(index, frameRate);
        return kit::SampleBuffer::createForImageBuffer(mixed, true, m_mixer.outputFormatDescription(), timing).sampleBuffer;
    }

    // Raw BGRA, rows without padding, one picture after another.
    static bool writePictures(const std::vector<std::shared_ptr<kit::PixelBuffer>>& pictures, const std::string& path)
    {
        std::ofstream file(path, std::ios::binary);
        for (auto& picture : pictures)
            for (int y = 0; y < frameHeight; ++y)
                file.write(reinterpret_cast<const char*>(picture->baseAddress() + size_t(y) * picture->bytesPerRow()), frameWidth * 4);
        return bool(file);
    }

    bool writeRaw(const std::string& directory) const
    {
        return writePictures(m_fullScreen, directory + "/fullscreen.bgra") && writePictures(m_pip, directory + "/pip.bgra");
    }

    // The composed frames 0 ..< pictureCount (frame i and frame i + pictureCount are the same
    // picture) as the encoder receives them: YUV 4:2:0 planes, rows without padding.
    bool writeComposed(const std::string& path)
    {
        std::ofstream file(path, std::ios::binary);
        std::vector<uint8_t> planes(size_t(frameWidth) * frameHeight * 3 / 2);
        for (int index = 0; index < pictureCount; ++index) {
            auto frame = composedFrame(index);
            if (!frame)
                return false;
            auto& buffer = *frame->imageBuffer();
            uint8_t* y = planes.data();
            uint8_t* cb = y + size_t(frameWidth) * frameHeight;
            uint8_t* cr = cb + size_t(frameWidth) * frameHeight / 4;
            buffer.lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
            kit::BGRAToYUVConverter::convert(buffer.baseAddress(), buffer.bytesPerRow(), frameWidth, frameHeight, { y, frameWidth, cb, frameWidth / 2, cr, frameWidth / 2 });
            buffer.unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
            file.write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size()));
        }
        return bool(file);
    }

private:
    std::vector<std::shared_ptr<kit::PixelBuffer>> m_fullScreen;
    std::vector<std::shared_ptr<kit::PixelBuffer>> m_pip;
    PiPVideoMixer m_mixer;
};

// A 440 Hz tone from `firstSample` on, as the microphone would deliver it.
std::shared_ptr<kit::SampleBuffer> toneAt(int64_t firstSample, int count)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * double(firstSample + i) / sampleRate));
    return kit::SampleBuffer::createForAudio(kit::FormatDescription::createAudio(sampleRate, 1), std::move(samples), kit::MediaTime::make(firstSample, sampleRate)).sampleBuffer;
}

struct MovieCounts {
    std::set<int64_t> videoFrames; // each frame's number: its time in the movie times the frame rate
    double audioSeconds = 0;
};

// What the finished movie holds, read back from the file.
std::optional<MovieCounts> countMovie(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    MovieCounts counts;
    AVPacket* packet = av_packet_alloc();
    // The sound's span on the movie's timeline: the encoder's priming, stamped before 0, is not heard.
    double audioStart = 0, audioEnd = 0;
    bool heard = false;
    while (av_read_frame(format, packet) >= 0) {
        auto* stream = format->streams[packet->stream_index];
        double time = double(packet->pts) * av_q2d(stream->time_base);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            counts.videoFrames.insert(std::llround(time * frameRate));
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            double start = std::max(time, 0.0), end = time + double(packet->duration) * av_q2d(stream->time_base);
            audioStart = heard ? std::min(audioStart, start) : start;
            audioEnd = heard ? std::max(audioEnd, end) : end;
            heard = true;
        }
        av_packet_unref(packet);
    }
    counts.audioSeconds = heard ? audioEnd - audioStart : 0;
    av_packet_free(&packet);
    avformat_close_input(&format);
    return counts;
}

bool waitForCompletion(std::future<void>& done)
{
    return done.wait_for(std::chrono::minutes(5)) == std::future_status::ready;
}

// Waits while the input's short queue is full. The writer offers no signal for room, so this
// polls; the queue still holds frames meanwhile, so the encoder never starves for it.
bool waitUntilReady(const kit::AssetWriterInput& input, const kit::AssetWriter& writer)
{
    while (!input.isReadyForMoreMediaData()) {
        if (writer.status() != kit::AssetWriterStatus::writing)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Frames firstFrame ..< endFrame missing from the movie: how many, and the first few by number
// (a "first_missing_frames" line), to tell a slow start from a stall later on.
int64_t printMissingFrames(const MovieCounts& counts, int64_t firstFrame, int64_t endFrame)
{
    std::string missing;
    int64_t missingCount = 0;
    for (int64_t frame = firstFrame; frame < endFrame; ++frame) {
        if (counts.videoFrames.contains(frame))
            continue;
        if (++missingCount <= 10)
            missing += (missing.empty() ? "" : ",") + std::to_string(frame);
    }
    if (!missing.empty())
        std::cout << "result first_missing_frames " << missing << std::endl;
    return missingCount;
}

// Frames firstFrame ..< endFrame should all be in the movie.
void reportMovie(const std::string& path, int firstFrame, int endFrame)
{
    auto counts = countMovie(path);
    if (!counts) {
        std::cout << "cannot read the movie " << path << std::endl;
        return;
    }
    printResult("movie_video_frames", double(counts->videoFrames.size()));
    printResult("movie_audio_seconds", counts->audioSeconds);
    printResult("frames_missing", double(printMissingFrames(*counts, firstFrame, endFrame)));
}

// Offline: every frame must reach the movie, as fast as the machine allows. MovieRecorder
// cannot do that: it makes its inputs real-time and, like the app, silently drops a frame when
// the video input is not ready, and it does not say whether it is. So this job makes the writer
// exactly as MovieRecorder::beginRecording does (same settings, real-time inputs, hence the same
// ultrafast zero-latency encoder and the same three-frame queue) and appends as
// MovieRecorder::appendVideo does, but waits while an input is not ready instead of dropping.
// The session starts at the first frame's time and that frame is recorded too, so the movie has
// all the frames.
int runOffline(int frameCount)
{
    auto setupStart = SteadyClock::now();
    Cameras cameras;
    printResult("setup_seconds", secondsSince(setupStart));
    if (!cameras.isReady())
        return 1;

    auto start = SteadyClock::now();
    auto url = MovieRecorder::makeOutputURL();
    auto writer = kit::AssetWriter::create(url, kit::AssetWriter::FileType::quickTimeMovie);
    auto audioInput = kit::AssetWriterInput::create(kit::MediaType::audio, audioSettings());
    auto videoInput = kit::AssetWriterInput::create(kit::MediaType::video, videoSettings());
    audioInput->setExpectsMediaDataInRealTime(true);
    writer->add(audioInput);
    videoInput->setExpectsMediaDataInRealTime(true);
    writer->add(videoInput);
    if (!writer->startWriting())
        return 1;
    writer->startSessionAtSourceTime(kit::MediaTime::zero());

    const int64_t samplesPerFrame = sampleRate / frameRate;
    const int64_t totalSamples = int64_t(frameCount) * samplesPerFrame;
    int64_t nextSample = 0;
    for (int frame = 0; frame < frameCount; ++frame) {
        // The sound up to the end of this frame goes first, so the two tracks keep in step.
        for (; nextSample < std::min(totalSamples, (frame + 1) * samplesPerFrame); nextSample += audioChunkSamples) {
            int count = int(std::min<int64_t>(audioChunkSamples, totalSamples - nextSample));
            if (!waitUntilReady(*audioInput, *writer) || !audioInput->append(toneAt(nextSample, count)))
                return 1;
        }
        auto composed = cameras.composedFrame(frame);
        if (!composed || !waitUntilReady(*videoInput, *writer) || !videoInput->append(composed))
            return 1;
    }
    audioInput->markAsFinished();
    videoInput->markAsFinished();
    std::promise<void> finished;
    auto done = finished.get_future();
    writer->finishWriting([&finished] { finished.set_value(); });
    if (!waitForCompletion(done) || writer->status() != kit::AssetWriterStatus::completed)
        return 1;

    double seconds = secondsSince(start);
    printResult("frames", frameCount);
    printResult("record_seconds", seconds);
    printResult("frames_per_second", frameCount / seconds);
    reportMovie(url.path(), 0, frameCount);
    printResult("peak_rss_mb", double(peakResidentKilobytes()) / 1024);
    return 0;
}

// Samples the resident memory once a second while it lives; what it held at each whole minute.
class MemorySampler {
public:
    MemorySampler()
        : m_thread([this] { run(); })
    {
    }

    ~MemorySampler()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::vector<double> megabytesPerMinute() const
    {
        std::lock_guard lock(m_mutex);
        return m_perMinute;
    }

private:
    void run()
    {
        auto start = SteadyClock::now();
        std::unique_lock lock(m_mutex);
        for (int second = 1; !m_wake.wait_until(lock, start + std::chrono::seconds(second), [this] { return m_stopped; }); ++second) {
            if (second % 60 == 0)
                m_perMinute.push_back(double(residentKilobytes()) / 1024);
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped { false };         // guarded by m_mutex: set by the destructor, read by the sampler
    std::vector<double> m_perMinute; // guarded by m_mutex: written by the sampler, read by the driver
    std::thread m_thread;
};

bool startPhone()
{
    kit::Phone::shared().reset(kit::DeviceProfile::defaultProfile());
    kit::Phone::shared().privacyStore()->setPrompter(std::make_shared<kit::ScriptedPermissionPrompter>(kit::ScriptedPermissionPrompter::Policy::alwaysAllow));
    // The phone's own cameras film drawn worlds under a sensor's grain: pictures that cost what a
    // camera's do to encode. The frames are counted by their times, never read back.
    for (auto mediaType : { kit::MediaType::video, kit::MediaType::audio }) {
        std::promise<bool> answer;
        kit::CaptureDevice::requestAccess(mediaType, [&answer](bool granted) { answer.set_value(granted); });
        if (!answer.get_future().get())
            return false;
    }
    return true;
}

// The capture screen's controller, configured as the app configures it, without a window.
std::shared_ptr<CaptureCamViewController> makeController(const HeadlessCaptureScreen& screen)
{
    auto& controller = screen.controller();
    if (controller->setupResult() != SessionSetupResult::success)
        return nullptr;
    controller->setNormalizedPipFrame(pipFrame);
    return controller;
}

constexpr const char* dropStageNames[videoFrameDropStageCount] = { "capture", "routing", "mixer", "writer" };

// The longest time between two pictures that follow each other in the movie, in milliseconds:
// 33 when no frame is missing; frames dropped evenly keep it short, a stall makes it long.
double longestGapMilliseconds(const MovieCounts& counts)
{
    double longest = 0;
    for (auto frame = counts.videoFrames.begin(); frame != counts.videoFrames.end() && std::next(frame) != counts.videoFrames.end(); ++frame)
        longest = std::max(longest, double(*std::next(frame) - *frame) * 1000 / frameRate);
    return longest;
}

// Real time through the app's path: the session's cameras and microphone on the steady clock,
// the data outputs dropping what routing is too late for, routing composing and recording. A
// frame counts as dropped wherever it goes (a data output's late drop, a camera that fell
// behind, the writer not ready): MovieRecorder counts them all, and the finished movie is
// decoded to check that exactly the frames it reported are missing.
int runRealTime(double durationSeconds)
{
    if (!startPhone())
        return 1;
    HeadlessCaptureScreen screen;
    auto controller = makeController(screen);
    if (!controller)
        return 1;
    auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
    auto audio = controller->frontMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType);
    auto video = controller->backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType);
    if (!audio || !video)
        return 1;
    auto recorder = std::make_shared<MovieRecorder>(*audio, *video, kit::AffineTransform::identity());
    recorder->beginRecording();
    controller->setMovieRecorder(recorder);

    double cpuStart = processCPUSeconds();
    auto start = SteadyClock::now();
    std::vector<double> perMinute;
    {
        MemorySampler memory;
        controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
        kit::RunLoop::main().runFor(kit::Clock::seconds(durationSeconds));
        controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
        controller->dataOutputQueue()->sync([] { });
        perMinute = memory.megabytesPerMinute();
    }
    double recordedSeconds = secondsSince(start);
    double recordingCPU = processCPUSeconds() - cpuStart;

    std::promise<void> finished;
    auto done = finished.get_future();
    std::string path;
    recorder->finishRecording([&finished, &path](const kit::URL& url) {
        path = url.path();
        finished.set_value();
    });
    auto finishStart = SteadyClock::now();
    if (!waitForCompletion(done))
        return 1;
    double finishSeconds = secondsSince(finishStart);

    // The movie's frames after the first, which only starts the timeline.
    int64_t frames = recorder->videoFrameCount();
    int64_t dropped = recorder->droppedVideoFrameCount();
    printResult("frames", double(frames));
    printResult("frames_reported_dropped", double(dropped));
    printResult("record_seconds", recordedSeconds);
    printResult("finish_seconds", finishSeconds);
    printResult("cpu_seconds_per_second", recordingCPU / recordedSeconds);
    auto counts = countMovie(path);
    if (!counts) {
        std::cout << "cannot read the movie " << path << std::endl;
        return 1;
    }
    int64_t inMovie = int64_t(counts->videoFrames.size());
    printResult("movie_video_frames", double(inMovie));
    printResult("frames_missing", double(frames - inMovie));
    for (size_t stage = 0; stage < videoFrameDropStageCount; ++stage)
        printResult(std::string("frames_dropped_") + dropStageNames[stage], double(recorder->droppedVideoFrameCount(VideoFrameDropStage(stage))));
    printMissingFrames(*counts, 1, frames + 1);
    printResult("longest_gap_ms", longestGapMilliseconds(*counts));
    // From the timeline's start (the first frame) to the end of its last frame.
    printResult("movie_seconds", double(frames + 1) / frameRate);
    printResult("movie_audio_seconds", counts->audioSeconds);
    printResult("peak_rss_mb", double(peakResidentKilobytes()) / 1024);
    for (size_t minute = 0; minute < perMinute.size(); ++minute)
        printResult("rss_mb_minute_" + std::to_string(minute + 1), perMinute[minute]);
    return 0;
}

// What one recording lost, from its recorder and its decoded movie. The movie's frame numbers are
// its times times 30: the timeline's first frame, which only starts the timeline, is frame 0, so
// a recording whole from its start has frame 1 first.
struct StartFigures {
    int64_t frames = 0;           // after the first, as the recorder counted them
    int64_t inMovie = 0;
    int64_t firstInMovie = -1;    // -1: no frame in the movie
    int64_t lostAtStart = 0;      // between the timeline's first frame and the movie's first
    int64_t missingElsewhere = 0; // after the movie's first frame
    int64_t outsideTimeline = 0;  // in the movie but numbered outside 1 ... frames
    int64_t reportedDropped = 0;
    std::array<int64_t, videoFrameDropStageCount> droppedByStage {};
    std::string firstMissing;     // the first few frames missing, by number
};

StartFigures measureStart(const MovieRecorder& recorder, const MovieCounts& counts)
{
    StartFigures figures;
    figures.frames = recorder.videoFrameCount();
    figures.reportedDropped = recorder.droppedVideoFrameCount();
    for (size_t stage = 0; stage < videoFrameDropStageCount; ++stage)
        figures.droppedByStage[stage] = recorder.droppedVideoFrameCount(VideoFrameDropStage(stage));
    figures.inMovie = int64_t(counts.videoFrames.size());
    auto first = counts.videoFrames.lower_bound(1);
    figures.firstInMovie = first == counts.videoFrames.end() ? -1 : *first;
    figures.lostAtStart = figures.firstInMovie < 0 ? figures.frames : std::min(figures.firstInMovie, figures.frames + 1) - 1;
    for (int64_t frame = figures.lostAtStart + 1; frame <= figures.frames; ++frame)
        figures.missingElsewhere += !counts.videoFrames.contains(frame);
    int named = 0;
    for (int64_t frame = 1; frame <= figures.frames && named < 8; ++frame) {
        if (!counts.videoFrames.contains(frame))
            figures.firstMissing += (named++ ? "," : "") + std::to_string(frame);
    }
    for (auto frame : counts.videoFrames)
        figures.outsideTimeline += frame < 1 || frame > figures.frames;
    return figures;
}

std::vector<kit::Asset> movieAssets()
{
    std::vector<kit::Asset> movies;
    for (auto& asset : kit::PhotoLibrary::shared()->fetchAssets())
        if (asset.mediaType == kit::AssetMediaType::video)
            movies.push_back(asset);
    return movies; // newest first
}

// Runs the main run loop (the controller's timer, its button updates) until `done` or the deadline.
bool runMainLoopUntil(const std::function<bool()>& done, double deadlineSeconds)
{
    auto start = SteadyClock::now();
    while (!done()) {
        if (secondsSince(start) > deadlineSeconds)
            return false;
        kit::RunLoop::main().runFor(kit::Clock::seconds(0.05));
    }
    return true;
}

// Recordings begun and ended as the user does it, one after another on a running session: a tap
// on the record button (recordTapped hops onto the data output queue, where startRecording makes
// the settings, the transform and the recorder and begins it), SECONDS of recording, a tap again
// (the recorder finishes and the movie is saved into the photo library), then the movie decoded.
// Frames lost at the start are the ones between the timeline's first frame and the movie's first:
// the frames that came while the writer was starting, if it dropped them.
int runStarts(int count, double recordSeconds)
{
    if (!startPhone())
        return 1;
    // Granted beforehand, as by a user who has saved a movie before: the prompt is not timed.
    std::promise<kit::AuthorizationStatus> photoAccess;
    kit::PhotoLibrary::requestAuthorization([&photoAccess](kit::AuthorizationStatus status) { photoAccess.set_value(status); });
    if (photoAccess.get_future().get() != kit::AuthorizationStatus::authorized)
        return 1;
    HeadlessCaptureScreen screen;
    auto controller = makeController(screen);
    if (!controller)
        return 1;
    // The button the user taps; the controller disables it for the tap.
    auto button = std::make_shared<kit::Button>();
    // A stop that leaves no movie for the library (no frame reached it, it could not be finished
    // or saved) says so in a line; the wait for the movie ends there, and the start lost it all.
    auto noMovieLines = std::make_shared<std::atomic<int>>(0);
    kit::Console::setSink([noMovieLines](std::string_view line) {
        for (auto* noMovie : { "no video frame was recorded", "could not be finished", "couldn't save the movie" })
            if (line.find(noMovie) != std::string_view::npos)
                ++*noMovieLines;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });

    controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
    kit::RunLoop::main().runFor(kit::Clock::seconds(1.0));

    int startsWhole = 0;
    int64_t lostMax = 0, lostTotal = 0, missingTotal = 0, missingElsewhereTotal = 0, reportedTotal = 0;
    double tapMaxMilliseconds = 0;
    for (int start = 1; start <= count; ++start) {
        auto previous = controller->movieRecorder();
        auto tapped = SteadyClock::now();
        controller->recordTapped(*button);
        // How long the data output queue, which composes the frames, is held by the tap's work
        // (settings, transform, recorder, its writer's begin) and the frames queued before it.
        auto tapSeconds = std::make_shared<std::atomic<double>>(-1);
        controller->dataOutputQueue()->async([tapSeconds, tapped] { tapSeconds->store(secondsSince(tapped)); });
        kit::RunLoop::main().runFor(kit::Clock::seconds(recordSeconds));
        auto recorder = controller->movieRecorder();
        if (!recorder || recorder == previous || !recorder->isRecording()) {
            std::cout << "start " << start << ": the tap started no recording" << std::endl;
            return 1;
        }
        size_t moviesBefore = movieAssets().size();
        int noMovieBefore = noMovieLines->load();
        controller->recordTapped(*button);
        if (!runMainLoopUntil([&] { return movieAssets().size() > moviesBefore || noMovieLines->load() > noMovieBefore; }, 120)) {
            std::cout << "start " << start << ": the movie did not reach the photo library" << std::endl;
            return 1;
        }
        MovieCounts counts;
        if (movieAssets().size() > moviesBefore) {
            auto path = movieAssets().front().filePath().string();
            auto read = countMovie(path);
            if (!read) {
                std::cout << "start " << start << ": cannot read the movie " << path << std::endl;
                return 1;
            }
            counts = *read;
        } else {
            // Every frame of it is lost: the recorder's counts were final before it said so.
            std::cout << "start " << start << ": no movie reached the photo library" << std::endl;
        }
        auto figures = measureStart(*recorder, counts);
        int64_t missing = figures.lostAtStart + figures.missingElsewhere;
        std::cout << "start " << start << ": " << figures.frames << " frames after the first, " << figures.inMovie
                  << " in the movie, its first frame " << figures.firstInMovie << "; lost at the start "
                  << figures.lostAtStart << ", missing elsewhere " << figures.missingElsewhere
                  << ", reported dropped " << figures.reportedDropped;
        double tapMilliseconds = tapSeconds->load() * 1000;
        tapMaxMilliseconds = std::max(tapMaxMilliseconds, tapMilliseconds);
        std::string stages;
        for (size_t stage = 0; stage < videoFrameDropStageCount; ++stage) {
            if (figures.droppedByStage[stage] > 0)
                stages += (stages.empty() ? "" : ", ") + std::string(dropStageNames[stage]) + ' ' + std::to_string(figures.droppedByStage[stage]);
        }
        if (!stages.empty())
            std::cout << " (" << stages << ")";
        if (!figures.firstMissing.empty())
            std::cout << "; missing " << figures.firstMissing;
        if (figures.outsideTimeline > 0)
            std::cout << "; outside the timeline " << figures.outsideTimeline;
        std::cout << "; the tap held the data output queue " << std::lround(tapMilliseconds) << " ms" << std::endl;
        startsWhole += figures.lostAtStart == 0;
        lostMax = std::max(lostMax, figures.lostAtStart);
        lostTotal += figures.lostAtStart;
        missingTotal += missing;
        missingElsewhereTotal += figures.missingElsewhere;
        reportedTotal += figures.reportedDropped;
        // A moment between two recordings, as between two taps.
        kit::RunLoop::main().runFor(kit::Clock::seconds(0.5));
    }
    controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
    controller->dataOutputQueue()->sync([] { });

    printResult("starts", count);
    printResult("starts_whole", startsWhole);
    printResult("start_frames_lost_max", double(lostMax));
    printResult("start_frames_lost_total", double(lostTotal));
    printResult("frames_missing_elsewhere_total", double(missingElsewhereTotal));
    printResult("frames_missing_total", double(missingTotal));
    printResult("reported_dropped_total", double(reportedTotal));
    printResult("tap_queue_ms_max", tapMaxMilliseconds);
    printResult("peak_rss_mb", double(peakResidentKilobytes()) / 1024);
    return 0;
}

int usage()
{
    std::cerr << "usage: RecordingDriver pictures DIR | offline DIR [FRAMES] | composed DIR | probe DIR MOVIE | realtime DIR SECONDS | starts DIR COUNT SECONDS\n";
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::string job = argv[1];
    std::string directory = argv[2];
    kit::Sandbox::setRoot(directory);
    if (job == "pictures")
        return Cameras().writeRaw(directory) ? 0 : 1;
    if (job == "composed")
        return Cameras().writeComposed(directory + "/composed.yuv") ? 0 : 1;
    if (job == "offline")
        return runOffline(argc > 3 ? std::stoi(argv[3]) : 300);
    if (job == "probe" && argc > 3) {
        auto counts = countMovie(argv[3]);
        if (!counts)
            return 1;
        printResult("movie_video_frames", double(counts->videoFrames.size()));
        printResult("movie_audio_seconds", counts->audioSeconds);
        // The movie's first and last frame by number (its time times 30), and the frames 30 a
        // second from one to the other: each one missing there is a gap.
        if (!counts->videoFrames.empty()) {
            printResult("movie_first_frame", double(*counts->videoFrames.begin()));
            printResult("movie_last_frame", double(*counts->videoFrames.rbegin()));
            printResult("movie_frame_span", double(*counts->videoFrames.rbegin() - *counts->videoFrames.begin() + 1));
            printResult("longest_gap_ms", longestGapMilliseconds(*counts));
        }
        return 0;
    }
    if (job == "realtime" && argc > 3)
        return runRealTime(std::stod(argv[3]));
    if (job == "starts" && argc > 4)
        return runStarts(std::stoi(argv[3]), std::stod(argv[4]));
    return usage();
}
