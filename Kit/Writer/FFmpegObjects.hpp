#pragma once

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace kit {

// Owners of FFmpeg's objects, so that every early return frees what was made. Packets are
// shared because they travel from an encoder's thread to the writer's in a posted task, which
// must be copyable.
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using CodecContextPointer = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketList = std::vector<std::shared_ptr<AVPacket>>;

// FFmpeg's text for an error number, after what failed: "opening the file: No space left on device".
std::string ffmpegErrorText(const std::string& what, int errorNumber);

// Sends one frame (or nothing, to drain) and collects every packet the encoder then has ready.
// False with the reason in `error` when the encoder fails.
bool encodeFrame(AVCodecContext& context, const AVFrame* frame, PacketList& packets, std::string& error);

}
