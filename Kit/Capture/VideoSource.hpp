#pragma once

#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/Foundation/FourCharCode.hpp"

#include <cstdint>
#include <memory>

namespace kit {

class PixelBuffer;

// A camera's sensor: makes the picture of one frame. The capture session owns the pacing (it
// asks for frame n at n / frame rate on the Kit clock), turns and mirrors the picture for each
// connection, and wraps the buffers it gets into sample buffers. Called on the session's capture
// thread only; the buffers it hands out may be released on any thread.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    // Chooses the size and pixel format of the frames to come (one of the 32-bit BGRA formats of
    // Kit/Media/PixelFormat.hpp: 'BGRA', '&BGA', '-BGA'); false (and one console line) when the
    // source cannot make them. Called before the first frame and again when the format changes.
    virtual bool configure(int width, int height, FourCharCode pixelFormat) = 0;
    // Frame number `index` (0, 1, 2, ...; the engine passes consecutive numbers, but a source
    // must cope with gaps), in a buffer from the source's own pool; null when the pool is exhausted
    // (the engine then drops the frame, as a camera does when its consumer holds every buffer).
    virtual std::shared_ptr<PixelBuffer> makeFrame(int64_t index) = 0;
    // The same frame already turned and flipped as a connection would (`transform`), for a source
    // that draws its picture and can draw it that way for less than a turn of the sensor's
    // picture costs; null when it cannot (or has no buffer), and the engine turns makeFrame's
    // picture itself.
    virtual std::shared_ptr<PixelBuffer> makeTurnedFrame(int64_t, FrameTransform) { return nullptr; }
};

}
