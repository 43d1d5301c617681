// Kill-and-recover runs for Benchmarks/kill-and-recover.sh: a recording at 1080 x 1920 and 30 frames
// per second, made as the application makes it (MovieRecorder into the sandbox's tmp/, paced by the
// steady clock), is killed with SIGKILL at a random moment; the next start's RecordingRecovery moves
// the movie into the photo library, where it is decoded whole.
//
//   KillRecoveryDriver record HOME                      records until killed; "appended N" after
//                                                       each frame (the media reaches N / 30 s)
//   KillRecoveryDriver runs COUNT MIN MAX [SEED]        COUNT runs, each killed after a random
//                                                       MIN to MAX seconds of media
//
// Lost is the media appended before the kill minus what the recovered movie holds, for the picture
// (frames the real-time input dropped at the end, waiting to be encoded, or in the fragment being
// filled) and for the sound (which is never dropped).
//
// Results are "result <name> <value>" lines; "run ..." lines describe each run.

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/RecordingRecovery.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Writer/OutputSettings.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 48 kHz at 30 frames per second gives 1600 audio samples per frame.
constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr int frameRate = 30;
constexpr int sampleRate = 48000;

// H.264 at the frame size, averaging 10.5 Mbit/s, with a key frame at least every 30 frames, i.e.
// once a second at 30 fps.
kit::OutputSettings videoSettings()
{
    kit::OutputSettings compression {
        { kit::SettingKey::averageBitRate, int64_t(10'500'000) },
        { kit::SettingKey::expectedFrameRate, int64_t(frameRate) },
        { kit::SettingKey::maxKeyFrameInterval, int64_t(frameRate) },
    };
    return {
        { kit::SettingKey::videoCodec, kit::VideoCodecType::h264 },
        { kit::SettingKey::videoWidth, int64_t(frameWidth) },
        { kit::SettingKey::videoHeight, int64_t(frameHeight) },
        { kit::SettingKey::videoCompressionProperties, compression },
    };
}

// Mono AAC at 48 kHz, the same rate and channel count as the tone that toneAt builds.
kit::OutputSettings audioSettings()
{
    return {
        { kit::SettingKey::formatID, kit::AudioFormatID::mpeg4AAC },
        { kit::SettingKey::sampleRate, int64_t(sampleRate) },
        { kit::SettingKey::numberOfChannels, int64_t(1) },
    };
}

// Four pictures, cycled: a gradient with a white box that moves.
std::vector<std::shared_ptr<kit::PixelBuffer>> drawPictures()
{
    std::vector<std::shared_ptr<kit::PixelBuffer>> pictures;
    // Picture p's box spans x from 100 + 200p to 339 + 200p and y from 300 + 300p to 539 + 300p.
    // So picture 0 covers 100–339 by 300–539, and picture 3 covers 700–939 by 1200–1439.
    for (int picture = 0; picture < 4; ++picture) {
        auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, frameWidth, frameHeight);
        buffer->lockBaseAddress();
        for (int y = 0; y < frameHeight; ++y) {
            // Rows are addressed by bytesPerRow rather than width × 4, so any padding at the end
            // of a row is stepped over.
            auto* row = reinterpret_cast<uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow());
            for (int x = 0; x < frameWidth; ++x) {
                bool box = x >= 100 + picture * 200 && x < 340 + picture * 200 && y >= 300 + picture * 300 && y < 540 + picture * 300;
                // Outside the box, bits 16–23 rise with x, from 0 at the left to 254 at x = 1079,
                // and bits 8–15 rise with y.
                row[x] = box ? 0xFFFAFAFAu : (0xFF000000u | uint32_t(x * 255 / frameWidth) << 16 | uint32_t(y * 255 / frameHeight) << 8 | 128u);
            }
        }
        buffer->unlockBaseAddress();
        pictures.push_back(std::move(buffer));
    }
    return pictures;
}

// The phase comes from the absolute sample index, so consecutive calls join into one continuous
// 440 Hz sine. Its amplitude of 8000 stays well inside the int16 range.
std::shared_ptr<kit::SampleBuffer> toneAt(int64_t firstSample, int count)
{
    std::vector<int16_t> samples(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * double(firstSample + i) / sampleRate));
    // The timestamp is firstSample over 48,000; frame 30's chunk starts at sample 48,000, one
    // second in.
    return kit::SampleBuffer::createForAudio(kit::FormatDescription::createAudio(sampleRate, 1), std::move(samples), kit::MediaTime::make(firstSample, sampleRate)).sampleBuffer;
}

// Never returns: it appends until the parent kills it.
[[noreturn]] void record(const std::string& home)
{
    kit::Sandbox::setRoot(home);
    auto pictures = drawPictures();
    // One format description serves every frame, because all four pictures share size and pixel
    // format.
    auto format = kit::FormatDescription::createForImageBuffer(*pictures[0]);
    MovieRecorder recorder(audioSettings(), videoSettings(), kit::AffineTransform::identity());
    recorder.beginRecording();
    auto start = std::chrono::steady_clock::now();
    for (int index = 0;; ++index) {
        // Frame 45 waits until 1.5 s after the start, so media time tracks the steady clock. A
        // frame that is already late is appended at once, and none is skipped.
        std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * index / frameRate));
        kit::SampleTimingInfo timing;
        timing.presentationTimeStamp = kit::MediaTime::make(index, frameRate);
        recorder.appendVideo(kit::SampleBuffer::createForImageBuffer(pictures[size_t(index % 4)], true, format, timing).sampleBuffer);
        // Each frame is followed by 1600 samples of sound starting at index × 1600, so picture and
        // sound advance together.
        recorder.appendAudio(toneAt(int64_t(index) * sampleRate / frameRate, sampleRate / frameRate));
        // The flush matters because stdout is a pipe to the parent, which would otherwise see
        // these lines only when a full buffer is written.
        std::printf("appended %d\n", index + 1);
        std::fflush(stdout);
    }
}

// Starts `record HOME`, reads its lines until the media reaches `frames`, kills it; how far the
// media got.
int recordAndKill(const std::string& self, const std::string& home, int frames)
{
    // If the pipe cannot be made, no child is started and no media is counted.
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    pid_t pid = fork();
    // In the child, stdout becomes the pipe's write end and both original descriptors are closed.
    // Exec reruns this program in record mode; exit code 127 is reached only if exec fails.
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), "record", home.c_str(), nullptr);
        _exit(127);
    }
    // The parent closes its copy of the write end, so read returns 0 once the child is gone,
    // ending the loop.
    close(fds[1]);
    std::string buffer;
    int appended = 0;
    while (appended < frames) {
        pollfd fd { fds[0], POLLIN, 0 };
        char chunk[4096];
        // Sixty seconds of silence, or end of file, count as zero bytes and stop the wait; the
        // last count seen is returned.
        ssize_t got = poll(&fd, 1, 60'000) > 0 ? read(fds[0], chunk, sizeof chunk) : 0;
        if (got <= 0)
            break;
        buffer.append(chunk, size_t(got));
        // Complete lines are consumed one at a time, and a partial line stays in the buffer for
        // the next read. Only lines starting "appended " update the count, which is parsed after
        // those nine characters.
        for (size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1))
            if (buffer.rfind("appended ", 0) == 0)
                appended = std::atoi(buffer.c_str() + 9);
    }
    // The count returned is the one on the last line read; the child may have appended further
    // frames before the signal arrived.
    kill(pid, SIGKILL);
    // The killed child is reaped before the read end is closed.
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return appended;
}

struct Decoded {
    double endSeconds = 0;      // the last decoded frame's time plus a frame
    double audioEndSeconds = 0; // the last sound packet's end
    double headerSeconds = 0;   // the movie header's duration, which is the longer track's
    // Frames decoded from the chosen video stream.
    int frames = 0;
    // Frames carrying decode error flags, plus packets the decoder refused; any error makes the
    // run count as not recovered.
    int errors = 0;
};

std::optional<Decoded> decodeVideo(const std::filesystem::path& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    Decoded decoded;
    // The container duration is in AV_TIME_BASE units, so dividing gives seconds.
    decoded.headerSeconds = double(format->duration) / AV_TIME_BASE;
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    // A missing video stream, decoder or decoder setup frees what was allocated and yields no
    // result, which the run reports as not recovered.
    if (!context || avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return std::nullopt;
    }
    double timeBase = av_q2d(format->streams[index]->time_base);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Drains every frame the decoder has ready. A frame's end is its timestamp plus one frame
    // period, so a frame at 2.0 s gives an end of 2.033 s.
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            ++decoded.frames;
            decoded.errors += frame->decode_error_flags ? 1 : 0;
            decoded.endSeconds = std::max(decoded.endSeconds, double(frame->best_effort_timestamp) * timeBase + 1.0 / frameRate);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        AVStream* stream = format->streams[packet->stream_index];
        // The sound's end comes from packets of any audio stream, without decoding them: pts plus
        // duration, converted with that stream's own time base.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && packet->pts != AV_NOPTS_VALUE)
            decoded.audioEndSeconds = std::max(decoded.audioEndSeconds, double(packet->pts + packet->duration) * av_q2d(stream->time_base));
        if (packet->stream_index == index) {
            decoded.errors += avcodec_send_packet(context, packet) < 0 ? 1 : 0;
            receive();
        }
        av_packet_unref(packet);
    }
    // The null packet flushes the decoder, so frames it still held for reordering are counted too.
    avcodec_send_packet(context, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return decoded;
}

void printResult(const std::string& name, double value)
{
    std::cout << "result " << name << ' ' << value << std::endl;
}

int runs(const std::string& self, int count, double minSeconds, double maxSeconds, unsigned seed)
{
    // The same seed reproduces the same sequence of kill moments.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(minSeconds, maxSeconds);
    // The folder name carries this process's id, so drivers running at once do not share homes.
    auto root = std::filesystem::temp_directory_path() / ("kill-and-recover-" + std::to_string(getpid()));
    int recovered = 0;
    std::vector<double> lost, soundLost;
    double worstHeader = 0;
    for (int run = 0; run < count; ++run) {
        auto home = root / std::to_string(run);
        std::filesystem::create_directories(home);
        // The kill moment is converted to frames: 2.5 s of media becomes 75 frames.
        int frames = int(std::lround(moment(random) * frameRate));
        int appended = recordAndKill(self, home.string(), frames);
        // The next start.
        kit::Sandbox::setRoot(home);
        kit::Phone::shared().reset();
        kit::Phone::shared().privacyStore()->setAuthorizationStatus(kit::PrivacyService::photoLibrary, kit::AuthorizationStatus::authorized);
        auto started = std::chrono::steady_clock::now();
        // Only the recovery call itself is timed.
        auto report = RecordingRecovery::recoverMovies(kit::Sandbox::temporaryDirectory());
        double recoverySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        auto assets = kit::PhotoLibrary::shared()->fetchAssets();
        std::optional<Decoded> decoded = assets.size() == 1 ? decodeVideo(assets[0].filePath()) : std::nullopt;
        // A run counts as recovered only with exactly one recovered movie, exactly one library
        // asset, and a decode with at least one frame and no errors.
        bool ok = report.recovered.size() == 1 && decoded && decoded->errors == 0 && decoded->frames > 0;
        std::printf("run %d: killed at %.3f s of media; %s", run, double(appended) / frameRate, ok ? "recovered" : "NOT recovered");
        if (decoded) {
            // Lost picture is the media appended minus the decoded end. For example, 75 frames
            // appended (2.5 s) against a picture ending at 2.0 s is 0.5 s lost.
            double runLost = double(appended) / frameRate - decoded->endSeconds;
            double movieEnd = std::max(decoded->endSeconds, decoded->audioEndSeconds);
            double runSoundLost = double(appended) / frameRate - decoded->audioEndSeconds;
            std::printf(", picture ends at %.3f s, sound at %.3f s, header %.3f s, %d frames; lost: picture %.3f s, sound %.3f s; recovery took %.2f s",
                decoded->endSeconds, decoded->audioEndSeconds, decoded->headerSeconds, decoded->frames, runLost, runSoundLost, recoverySeconds);
            if (ok) {
                lost.push_back(runLost);
                soundLost.push_back(runSoundLost);
                // The header duration is compared with the later of the two track ends. Only
                // recovered runs enter these statistics.
                worstHeader = std::max(worstHeader, std::abs(decoded->headerSeconds - movieEnd));
            }
        }
        std::printf("\n");
        std::fflush(stdout);
        recovered += ok ? 1 : 0;
        std::filesystem::remove_all(home);
    }
    std::filesystem::remove_all(root);
    printResult("runs", count);
    printResult("recovered", recovered);
    // Prints the maximum and the mean. It is called only when at least one run was recovered, so
    // the vectors are never empty here.
    auto summarise = [](const std::string& name, const std::vector<double>& values) {
        double sum = 0;
        for (double value : values)
            sum += value;
        printResult(name + "_max_seconds", *std::max_element(values.begin(), values.end()));
        printResult(name + "_mean_seconds", sum / double(values.size()));
    };
    if (!lost.empty()) {
        summarise("lost", lost);
        summarise("sound_lost", soundLost);
        printResult("header_vs_decoded_max_seconds", worstHeader);
    }
    // Exit status 0 only when every run was recovered.
    return recovered == count ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // record never returns, so the other modes are never reached from it.
    if (mode == "record" && argc == 3)
        record(argv[2]);
    if (mode == "runs" && (argc == 5 || argc == 6)) {
        // The seed is printed so a sequence of runs can be repeated by passing it back.
        unsigned seed = argc == 6 ? unsigned(std::stoul(argv[5])) : std::random_device {}();
        std::printf("seed %u\n", seed);
        // Children are started from this executable's resolved path, whatever form argv[0] took.
        return runs(std::filesystem::canonical("/proc/self/exe").string(), std::atoi(argv[2]), std::atof(argv[3]), std::atof(argv[4]), seed);
    }
    std::fprintf(stderr, "usage: %s record HOME | runs COUNT MIN_SECONDS MAX_SECONDS [SEED]\n", argv[0]);
    // Status 2 marks a usage error, distinct from the 1 returned for failed recoveries.
    return 2;
}
