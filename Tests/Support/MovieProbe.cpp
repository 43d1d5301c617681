#include "Tests/Support/MovieProbe.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace kit::testing {

namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { avcodec_free_context(&context); }
};

std::vector<std::string> readTopLevelBoxes(const std::filesystem::path& path)
{
    std::vector<std::string> boxes;
    std::ifstream file(path, std::ios::binary);
    auto fileSize = std::filesystem::file_size(path);
    uint64_t offset = 0;
    while (offset + 8 <= fileSize) {
        unsigned char header[16];
        file.seekg(std::streamoff(offset));
        if (!file.read(reinterpret_cast<char*>(header), 8))
            break;
        uint64_t size = (uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        boxes.emplace_back(reinterpret_cast<char*>(header) + 4, 4);
        if (size == 1 && file.read(reinterpret_cast<char*>(header) + 8, 8)) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | header[i];
        }
        if (size < 8)
            break;
        offset += size;
    }
    return boxes;
}

void keepQuadrants(const AVFrame& frame, std::array<YCbCr, 4>& quadrants)
{
    int points[4][2] = { { frame.width / 4, frame.height / 4 }, { 3 * frame.width / 4, frame.height / 4 }, { frame.width / 4, 3 * frame.height / 4 }, { 3 * frame.width / 4, 3 * frame.height / 4 } };
    for (int i = 0; i < 4; ++i) {
        int x = points[i][0], y = points[i][1];
        quadrants[size_t(i)] = { frame.data[0][y * frame.linesize[0] + x], frame.data[1][(y / 2) * frame.linesize[1] + x / 2], frame.data[2][(y / 2) * frame.linesize[2] + x / 2] };
    }
}

bool openDecoder(const AVStream& stream, Decoder& decoder)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    decoder.context = codec ? avcodec_alloc_context3(codec) : nullptr;
    return decoder.context && avcodec_parameters_to_context(decoder.context, stream.codecpar) >= 0 && avcodec_open2(decoder.context, codec, nullptr) >= 0;
}

void describe(const AVStream& stream, ProbedStream& probed)
{
    probed.codec = avcodec_get_name(stream.codecpar->codec_id);
    probed.isVideo = stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    probed.width = stream.codecpar->width;
    probed.height = stream.codecpar->height;
    probed.sampleRate = stream.codecpar->sample_rate;
    probed.channels = stream.codecpar->ch_layout.nb_channels;
    if (auto* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        std::array<int32_t, 9> values;
        std::memcpy(values.data(), matrix, sizeof(int32_t) * 9);
        probed.displayMatrix = values;
        probed.rotationDegrees = av_display_rotation_get(values.data());
    }
    if (stream.start_time != AV_NOPTS_VALUE)
        probed.startSeconds = double(stream.start_time) * av_q2d(stream.time_base);
}

// Sends one packet (or the drain) and counts what comes out.
void decode(AVCodecContext& context, const AVPacket* packet, ProbedStream& probed, ProbedMovie& movie)
{
    if (avcodec_send_packet(&context, packet) < 0) {
        ++probed.decodeErrors;
        return;
    }
    AVFrame* frame = av_frame_alloc();
    int result;
    while ((result = avcodec_receive_frame(&context, frame)) >= 0) {
        if (probed.isVideo && probed.decodedFrames == 0)
            keepQuadrants(*frame, movie.firstFrameQuadrants);
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT))
            ++probed.decodeErrors;
        ++probed.decodedFrames;
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        ++probed.decodeErrors;
    av_frame_free(&frame);
}

}

const ProbedStream* ProbedMovie::video() const
{
    for (auto& stream : streams)
        if (stream.isVideo)
            return &stream;
    return nullptr;
}

const ProbedStream* ProbedMovie::audio() const
{
    for (auto& stream : streams)
        if (!stream.isVideo)
            return &stream;
    return nullptr;
}

bool ProbedMovie::hasBox(const std::string& type) const
{
    for (auto& box : topLevelBoxes)
        if (box == type)
            return true;
    return false;
}

std::optional<ProbedMovie> probeMovie(const std::filesystem::path& path, std::string* error)
{
    AVFormatContext* format = nullptr;
    if (int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr); result < 0) {
        if (error) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(result, text, sizeof text);
            *error = text;
        }
        return std::nullopt;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(format, [](AVFormatContext* f) { avformat_close_input(&f); });
    avformat_find_stream_info(format, nullptr);
    ProbedMovie movie;
    movie.formatName = format->iformat->name;
    if (auto* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
        movie.majorBrand = brand->value;
    movie.topLevelBoxes = readTopLevelBoxes(path);
    std::vector<Decoder> decoders(format->nb_streams);
    movie.streams.resize(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        describe(*format->streams[i], movie.streams[i]);
        openDecoder(*format->streams[i], decoders[i]);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        auto& probed = movie.streams[size_t(packet->stream_index)];
        AVStream* stream = format->streams[packet->stream_index];
        ++probed.packets;
        if (packet->pts != AV_NOPTS_VALUE)
            probed.endSeconds = std::max(probed.endSeconds, double(packet->pts + packet->duration) * av_q2d(stream->time_base));
        if (decoders[size_t(packet->stream_index)].context)
            decode(*decoders[size_t(packet->stream_index)].context, packet, probed, movie);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (decoders[i].context)
            decode(*decoders[i].context, nullptr, movie.streams[i], movie);
    return movie;
}

YCbCr bt709(int red, int green, int blue)
{
    double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
    return { int(std::lround(16 + 219 * y)), int(std::lround(128 + 224 * cb)), int(std::lround(128 + 224 * cr)) };
}

}
