#pragma once

#include <cstddef>

// Where a frame of a recording was lost: the capture output dropped it or the camera never made it
// (capture), routing had no picture-in-picture frame to compose it with or was told not to render
// (routing), the mixer or the sample buffer around its result failed (mixer), the writer was not
// ready for it (writer).
enum class VideoFrameDropStage { capture, routing, mixer, writer };

inline constexpr std::size_t videoFrameDropStageCount = 4;
