#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace kit::testing {

// A writer with a video input and, when audio settings are given, an audio input, writing a
// movie in the test's sandbox.
struct Recording {
    std::filesystem::path path;
    std::shared_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInput> video;
    std::shared_ptr<AssetWriterInput> audio;
};

class WriterTest : public KitTest {
protected:
    std::filesystem::path moviePath(const std::string& name);
    Recording makeRecording(const std::string& name, OutputSettings video, std::optional<OutputSettings> audio,
        AffineTransform transform = {}, bool realTime = false);
    // Starts writing and the session at `start`, then appends `frames` video frames at 30 fps
    // (and 1470 audio samples per frame when there is an audio input), each when the input is
    // ready. False (with a test failure) when anything is refused.
    bool record(Recording& recording, MediaTime start, int frames, const Quadrants& colours = defaultColours());
    // Appends frames `first` ..< `last` at `start` + i / 30 s, with audio when there is an input.
    bool appendFrames(Recording& recording, MediaTime start, int first, int last, const Quadrants& colours = defaultColours());

    static Quadrants defaultColours() { return { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } }; }
};

}
