// Records as the application does, through MovieRecorder into the sandbox's tmp/, until it is
// killed: a 320 x 240 picture of four quadrants (the top left one in the given colour, so that a
// test can tell the movies of several runs apart) with a tone, a frame every thirtieth of a second.
//
//   RecoveryRecordingChild <home> <red> <green> <blue>
//
// After each frame it prints "appended N": the media so far ends N / 30 s into the movie.
#include "Classes/Capture/MovieRecorder.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace kit;
using namespace kit::testing;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <home> <red> <green> <blue>\n", argv[0]);
        return 2;
    }
    Sandbox::setRoot(argv[1]);
    auto channel = [&](int index) { return uint8_t(std::atoi(argv[index])); };
    Quadrants colours { { channel(2), channel(3), channel(4) }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    MovieRecorder recorder(audioSettings(), videoSettings(320, 240), AffineTransform::identity());
    recorder.beginRecording();
    if (!recorder.isRecording())
        return 1;
    constexpr int framesPerSecond = 30;
    auto start = std::chrono::steady_clock::now();
    for (int index = 0;; ++index) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * index / framesPerSecond));
        MediaTime time = MediaTime::make(index, framesPerSecond);
        // The first frame starts the timeline; sound from then on.
        recorder.appendVideo(quadrantFrame(320, 240, colours, time));
        recorder.appendAudio(toneBuffer(44100, 2, 1470, time));
        std::printf("appended %d\n", index + 1);
        std::fflush(stdout);
    }
}
