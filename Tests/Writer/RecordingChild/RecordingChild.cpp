// Records a 320 x 240 movie with real-time inputs for the writer's crash tests.
//
//   WriterRecordingChild record <path>   appends frames (30 per media second, with audio) as fast
//                                        as the inputs take them, printing "appended N" after
//                                        each video frame, until it is killed
//   WriterRecordingChild fill <path>     records up to 60 s of media, then finishes and prints
//                                        "status <status> <error>" (run under a file-size limit)
#include "Kit/Foundation/URL.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <cstdio>
#include <cstring>
#include <string>

using namespace kit;
using namespace kit::testing;

namespace {

constexpr int framesPerSecond = 30;
const Quadrants colours { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };

bool appendFrame(AssetWriterInput& video, AssetWriterInput& audio, int index)
{
    MediaTime time = MediaTime::make(index, framesPerSecond);
    return appendWhenReady(video, quadrantFrame(320, 240, colours, time)) && appendWhenReady(audio, toneBuffer(44100, 2, 1470, time));
}

}

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "record") && std::strcmp(argv[1], "fill"))) {
        std::fprintf(stderr, "usage: %s record|fill <path>\n", argv[0]);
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
    for (int index = 0; !fill || index < 60 * framesPerSecond; ++index) {
        if (!appendFrame(*video, *audio, index))
            break;
        if (!fill) {
            std::printf("appended %d\n", index + 1);
            std::fflush(stdout);
        }
    }
    finishAndWait(*writer);
    std::printf("status %s %s\n", assetWriterStatusName(writer->status()), writer->error().value_or("").c_str());
    return 0;
}
