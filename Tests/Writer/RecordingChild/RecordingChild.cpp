// Records a 320 x 240 movie with real-time inputs for the writer's crash tests.
//
//   WriterRecordingChild record <path> [F]
//                                        records as a camera would, a frame (with its audio) every
//                                        thirtieth of a second, dropping those the inputs are not
//                                        ready for, and prints "appended N" after each frame
//                                        taken (N frames of media so far), until it is killed;
//                                        the picture starts late, with frame F (0 by default)
//   WriterRecordingChild fill <path>     records up to 60 s of media, then finishes and prints
//                                        "status <status> <error>" (run under a file-size limit)
#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace kit;
using namespace kit::testing;

namespace {

constexpr int framesPerSecond = 30;
const Quadrants colours { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };

bool appendFrame(const AssetWriter& writer, AssetWriterInput& video, AssetWriterInput& audio, int index)
{
    MediaTime time = MediaTime::make(index, framesPerSecond);
    return appendWhenReady(video, quadrantFrame(320, 240, colours, time), &writer) && appendWhenReady(audio, toneBuffer(44100, 2, 1470, time), &writer);
}

// A camera's cadence: frame `index` is due `index` / 30 s after the start; a real-time input
// that is not ready loses the frame.
void recordLikeACamera(AssetWriterInput& video, AssetWriterInput& audio, int firstVideoFrame)
{
    auto start = std::chrono::steady_clock::now();
    for (int index = 0;; ++index) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * index / framesPerSecond));
        MediaTime time = MediaTime::make(index, framesPerSecond);
        if (audio.isReadyForMoreMediaData())
            audio.append(toneBuffer(44100, 2, 1470, time));
        if (index >= firstVideoFrame && video.isReadyForMoreMediaData() && video.append(quadrantFrame(320, 240, colours, time))) {
            std::printf("appended %d\n", index + 1);
            std::fflush(stdout);
        }
    }
}

}

int main(int argc, char** argv)
{
    bool valid = (argc == 3 && !std::strcmp(argv[1], "fill")) || ((argc == 3 || argc == 4) && !std::strcmp(argv[1], "record"));
    if (!valid) {
        std::fprintf(stderr, "usage: %s record <path> [first video frame] | fill <path>\n", argv[0]);
        return 2;
    }
    bool fill = !std::strcmp(argv[1], "fill");
    auto writer = AssetWriter::create(URL::fileURL(argv[2]), AssetWriter::FileType::quickTimeMovie);
    auto video = AssetWriterInput::create(MediaType::video, videoSettings(320, 240));
    auto audio = AssetWriterInput::create(MediaType::audio, audioSettings());
    video->setExpectsMediaDataInRealTime(true);
    audio->setExpectsMediaDataInRealTime(true);
    writer->add(video);
    writer->add(audio);
    if (!writer->startWriting()) {
        std::printf("status failed %s\n", writer->error().value_or("").c_str());
        return 1;
    }
    writer->startSessionAtSourceTime(MediaTime::zero());
    if (!fill)
        recordLikeACamera(*video, *audio, argc == 4 ? std::atoi(argv[3]) : 0);
    for (int index = 0; index < 60 * framesPerSecond; ++index) {
        if (!appendFrame(*writer, *video, *audio, index))
            break;
    }
    finishAndWait(*writer);
    std::printf("status %s %s\n", assetWriterStatusName(writer->status()), writer->error().value_or("").c_str());
    return 0;
}
