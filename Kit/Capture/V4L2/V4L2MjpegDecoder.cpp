#include "Kit/Capture/V4L2/V4L2MjpegDecoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <climits>

namespace kit {

namespace {

std::string errorText(int errorNumber)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorNumber, text, sizeof text);
    return text;
}

}

std::unique_ptr<V4L2MjpegDecoder> V4L2MjpegDecoder::create(std::string& error)
{
    std::unique_ptr<V4L2MjpegDecoder> decoder(new V4L2MjpegDecoder);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        error = "this FFmpeg has no mjpeg decoder";
        return nullptr;
    }
    decoder->m_codec = avcodec_alloc_context3(codec);
    decoder->m_packet = av_packet_alloc();
    decoder->m_frame = av_frame_alloc();
    if (!decoder->m_codec || !decoder->m_packet || !decoder->m_frame) {
        error = "out of memory";
        return nullptr;
    }
    // Every damage ends the frame with an error instead of a picture patched with grey.
    decoder->m_codec->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
    decoder->m_codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // A webcam delivers one frame at a time: threads would only add a frame of delay.
    decoder->m_codec->thread_count = 1;
    if (int result = avcodec_open2(decoder->m_codec, codec, nullptr); result < 0) {
        error = "the mjpeg decoder did not open: " + errorText(result);
        return nullptr;
    }
    return decoder;
}

V4L2MjpegDecoder::~V4L2MjpegDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
}

const AVFrame* V4L2MjpegDecoder::decode(std::span<const uint8_t> bytes, std::string& error)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        error = "not a JPEG picture (" + std::to_string(bytes.size()) + " bytes without a start marker)";
        return nullptr;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        error = "a JPEG picture too large to decode";
        return nullptr;
    }
    av_packet_unref(m_packet);
    // The packet borrows the mapped buffer: the decoder copies what it keeps, and the buffer
    // is not handed back to the driver before decode() returns.
    m_packet->data = const_cast<uint8_t*>(bytes.data());
    m_packet->size = int(bytes.size());
    av_frame_unref(m_frame);
    int result = avcodec_send_packet(m_codec, m_packet);
    if (result >= 0)
        result = avcodec_receive_frame(m_codec, m_frame);
    if (result < 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT) || m_frame->decode_error_flags) {
        error = "a broken JPEG picture (" + (result < 0 ? errorText(result) : std::string("damaged data")) + ")";
        restart();
        return nullptr;
    }
    return m_frame;
}

// After a failure the decoder may still hold the broken frame's state: start afresh.
void V4L2MjpegDecoder::restart()
{
    avcodec_flush_buffers(m_codec);
    av_frame_unref(m_frame);
}

}
