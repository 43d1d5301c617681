#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kit {

// Decodes a webcam's motion JPEG frames with libavcodec's mjpeg decoder, which also takes the
// frames many cameras send without Huffman tables (they use the standard ones). A frame that does
// not decode whole is refused with the reason: the camera shows its previous picture instead of
// a half-grey one.
//
// Thread contract: thread-bound to its owner (the capture thread).
class V4L2MjpegDecoder {
public:
    // Nothing, with the reason in `error`, when libavcodec has no mjpeg decoder.
    static std::unique_ptr<V4L2MjpegDecoder> create(std::string& error);
    ~V4L2MjpegDecoder();
    V4L2MjpegDecoder(const V4L2MjpegDecoder&) = delete;
    V4L2MjpegDecoder& operator=(const V4L2MjpegDecoder&) = delete;

    // The picture, owned by the decoder and valid until the next call; null with the reason in
    // `error` for a frame that is not a whole JPEG picture.
    const AVFrame* decode(std::span<const uint8_t> bytes, std::string& error);

private:
    V4L2MjpegDecoder() = default;
    void restart();

    AVCodecContext* m_codec { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_frame { nullptr };
};

}
