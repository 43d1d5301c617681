#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace kit {
class PixelBuffer;
}

namespace kit::testing {

// Writes `count` frames, frame i at i / 30 s, into an H.264 QuickTime movie at the writer's
// default bit rate, as a camera's frames would be recorded. False (with a test failure saying
// why) when a frame is missing or the writer refuses.
bool writeMovie(const std::filesystem::path& path, int width, int height, int count, const std::function<std::shared_ptr<PixelBuffer>(int index)>& frame);

}
