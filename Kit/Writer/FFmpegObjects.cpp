/*
 * Formats FFmpeg error codes as text and runs the encoder's send-and-receive round. encodeFrame
 * sends one frame, or a null one to drain, then collects every packet ready into the caller's
 * list, stopping on EAGAIN or end of stream and reporting any other failure through
 * ffmpegErrorText.
 */
#include "Kit/Writer/FFmpegObjects.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace kit {

std::string ffmpegErrorText(const std::string& what, int errorNumber)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorNumber, text, sizeof text);
    return what + ": " + text;
}

bool encodeFrame(AVCodecContext& context, const AVFrame* frame, PacketList& packets, std::string& error)
{
    int result = avcodec_send_frame(&context, frame);
    // End of stream from sending means the encoder was already drained; the receive loop then just
    // finds no packets.
    if (result < 0 && result != AVERROR_EOF) {
        error = ffmpegErrorText("encoding", result);
        return false;
    }
    while (true) {
        // A new packet each round, since the previous one moved into the list; av_packet_free
        // releases it when the last owner goes.
        std::shared_ptr<AVPacket> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
        if (!packet) {
            error = "encoding: out of memory";
            return false;
        }
        result = avcodec_receive_packet(&context, packet.get());
        // EAGAIN means the encoder wants more input, EOF that draining is done; both end normally
        // with what was collected.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            error = ffmpegErrorText("encoding", result);
            return false;
        }
        packets.push_back(std::move(packet));
    }
}

}
