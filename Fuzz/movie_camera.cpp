// A movie file played as a camera (--camera FILE): configured at a small size, then a few frames
// made, across the loop at the file's end.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET); // FFmpeg's own complaints about each broken file
    // On a manual clock a camera waits for the decoder's thread, so every frame asked is decoded.
    static const bool waitsForPictures = [] {
        kit::Clock::setCurrent(std::make_shared<kit::ManualClock>());
        return true;
    }();
    (void)waitsForPictures;
    auto file = duvik::fuzz::scratchDirectory() / "camera.mov";
    duvik::fuzz::writeInput(file, data, size);
    kit::MovieFileVideoSource source(file, 30);
    if (!source.configure(64, 48, kit::PixelFormat::bgra))
        return 0;
    for (int64_t index : { 0, 1, 2, 45, 3 })
        source.makeFrame(index);
    return 0;
}
