#pragma once

namespace kit {

// unknown until startWriting succeeds; writing until finishWriting completes (completed),
// something fails (failed) or cancelWriting (cancelled).
enum class AssetWriterStatus { unknown, writing, completed, failed, cancelled };

const char* assetWriterStatusName(AssetWriterStatus status);

}
