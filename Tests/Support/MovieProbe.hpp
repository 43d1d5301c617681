#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Reads a movie back with libavformat and libavcodec, decoding every packet, so that tests check
// what a player gets.
namespace kit::testing {

struct YCbCr {
    int y, cb, cr;
};

struct ProbedStream {
    std::string codec; // "h264", "aac", ...
    bool isVideo = false;
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
    std::optional<std::array<int32_t, 9>> displayMatrix;
    std::optional<double> rotationDegrees; // av_display_rotation_get, as ffprobe prints it
    double startSeconds = 0;               // the stream's start time, edits applied
    double endSeconds = 0;                 // the latest packet's end
    int packets = 0;
    int decodedFrames = 0;
    int decodeErrors = 0;
    // Audio, first channel over every decoded sample: loudness and the pitch estimated from the
    // rate of zero crossings.
    double audioRMS = 0;
    double audioFrequency = 0;
};

// One decoded video frame, its planes kept whole (4:2:0), when asked for.
struct ProbedFrame {
    double seconds = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> luma, cb, cr;

    YCbCr at(int x, int y) const;
};

struct ProbedMovie {
    std::string formatName;
    std::string majorBrand;
    std::vector<std::string> topLevelBoxes;
    // The duration the movie header (moov/mvhd) gives, which players show before they decode;
    // nothing without one.
    std::optional<double> headerDurationSeconds;
    std::vector<ProbedStream> streams;
    // The first decoded video frame's samples at the centre of each quadrant (top left, top
    // right, bottom left, bottom right).
    std::array<YCbCr, 4> firstFrameQuadrants {};
    // Every decoded video frame in presentation order; empty unless keepVideoFrames was asked for.
    std::vector<ProbedFrame> videoFrames;

    const ProbedStream* video() const;
    const ProbedStream* audio() const;
    bool hasBox(const std::string& type) const;
};

// Nothing (and the reason in `error`) when libavformat cannot open the file.
std::optional<ProbedMovie> probeMovie(const std::filesystem::path& path, std::string* error = nullptr, bool keepVideoFrames = false);

// How far apart two samples are: the largest difference of the three components.
int distance(YCbCr a, YCbCr b);

// The limited-range BT.709 values an RGB colour should decode to.
YCbCr bt709(int red, int green, int blue);

}
