#pragma once

#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include <functional>

namespace kit {

// Measures, on this machine, how fast libx264 encodes each preset of the ladder for a real-time
// movie (zero-latency tuning, the movie's size, 10.5 Mbit/s at 1080 x 1920 and as much per pixel
// elsewhere) on pictures that cost what a camera's do: a moving scene under fresh sensor grain in
// every frame (a flat picture costs an encoder next to nothing and would promise a speed no camera
// gets). Fastest first, eight frames each after two that warm the encoder up; it stops at the
// first preset slower than `headroom` times the frame rate, as slower ones are slower still. The
// work runs at a low priority, so it takes what the application leaves: about a second of the
// machine at 1080 x 1920.
//
// Runs on the calling thread.
class VideoEncoderProbe {
public:
    static constexpr int warmUpFrames = 2;
    static constexpr int measuredFrames = 8;

    // `beforeEachFrame` may hold the probe back (while a recording runs).
    static VideoEncoderPresetChooser::Speeds run(int width, int height, double frameRate, double headroom, const std::function<void()>& beforeEachFrame = {});
};

}
