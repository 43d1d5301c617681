#pragma once

#include "Kit/Media/MediaTime.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class AssetWriter;
class AssetWriterInput;
class SampleBuffer;
}

// Frames, audio and settings for the writer's tests and for the recording child they kill.
// No GoogleTest here: the child program links it too.
namespace kit::testing {

struct Colour {
    uint8_t red, green, blue;
};

// Four solid quadrants: top left, top right, bottom left, bottom right.
struct Quadrants {
    Colour topLeft, topRight, bottomLeft, bottomRight;
};

OutputSettings videoSettings(int width, int height, OutputSettings compression = {});
OutputSettings audioSettings(int sampleRate = 44100, int channels = 2);

// A BGRA frame of four solid quadrants at `time`.
std::shared_ptr<SampleBuffer> quadrantFrame(int width, int height, const Quadrants& colours, MediaTime time);
// A 440 Hz tone, `frames` samples per channel, at `time`.
std::shared_ptr<SampleBuffer> toneBuffer(int sampleRate, int channels, int64_t frames, MediaTime time);

// Spins (yielding) until the input is ready, then appends; false when the deadline passes first,
// the writer stops writing (if given) or the append is refused.
bool appendWhenReady(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& buffer, const AssetWriter* writer = nullptr,
    std::chrono::seconds timeout = std::chrono::seconds(20));

// Calls finishWriting and waits for its completion within a deadline; the completion's thread
// name goes to `threadName`. False when no completion came in time.
bool finishAndWait(AssetWriter& writer, std::string* threadName = nullptr, std::chrono::seconds timeout = std::chrono::seconds(60));

}
