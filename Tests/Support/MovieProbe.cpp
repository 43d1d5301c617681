/*
 * Opens a movie with libavformat, describes each stream, decodes every packet with libavcodec and
 * then drains each decoder, gathering packet counts, end times, decode errors, the first video
 * frame's quadrant samples, optional whole frames, and audio loudness and pitch into a
 * ProbedMovie. The top-level box types and the mvhd duration are read separately, straight from
 * the file's bytes. The colour helpers at the end let tests compare decoded samples with expected
 * RGB colours.
 */
#include "Tests/Support/MovieProbe.hpp"

#include <algorithm>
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

// Owns a codec context and frees it when destroyed; copying is deleted so two copies never free
// the same context.
struct Decoder {
    AVCodecContext* context = nullptr;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { avcodec_free_context(&context); }
};

// Walks the file box by box: each header holds a 4-byte big-endian size and a 4-byte type, and the
// size gives the next box's offset, so an "ftyp" box of size 32 at offset 0 puts the next box at
// 32. A size of 1 means a 64-bit size follows; a size below 8 stops the walk, since it could not
// advance past the header.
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
        // The type is kept before its size is checked, so the box that stops the walk still
        // appears in the list.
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

// Reads `count` bytes as a big-endian unsigned number: bytes 00 00 02 58 give 600.
uint64_t bigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The mvhd box's duration in seconds; its usual place is the moov box's first child.
std::optional<double> readHeaderDuration(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    auto fileSize = std::filesystem::file_size(path);
    uint64_t offset = 0;
    unsigned char header[16];
    while (offset + 8 <= fileSize) {
        file.seekg(std::streamoff(offset));
        if (!file.read(reinterpret_cast<char*>(header), 8))
            return std::nullopt;
        uint64_t size = bigEndian(header, 4);
        if (size == 1 && file.read(reinterpret_cast<char*>(header) + 8, 8))
            size = bigEndian(header + 8, 8);
        // The loop breaks with `offset` at the moov box; when there is none, `offset` ends at or
        // past the end of the file and the read below fails, giving nothing.
        if (std::memcmp(header + 4, "moov", 4) == 0)
            break;
        if (size < 8)
            return std::nullopt;
        offset += size;
    }
    // Room for the child box's header (8), version and flags (4), then the version 1 layout up to
    // the duration: two 8-byte times, the 4-byte timescale and the 8-byte duration.
    unsigned char mvhd[8 + 4 + 8 + 8 + 4 + 8];
    file.seekg(std::streamoff(offset + 8));
    if (!file.read(reinterpret_cast<char*>(mvhd), sizeof mvhd) || std::memcmp(mvhd + 4, "mvhd", 4) != 0)
        return std::nullopt;
    // Version 0 stores the two times in 4 bytes each, putting timescale at 20 and duration at 24;
    // version 1 uses 8-byte times, putting them at 28 and 32. Timescale 600 with duration 1800
    // gives 3 seconds.
    bool version1 = mvhd[8] == 1;
    uint64_t timescale = version1 ? bigEndian(mvhd + 28, 4) : bigEndian(mvhd + 20, 4);
    uint64_t duration = version1 ? bigEndian(mvhd + 32, 8) : bigEndian(mvhd + 24, 4);
    if (timescale == 0)
        return std::nullopt;
    return double(duration) / double(timescale);
}

void keepQuadrants(const AVFrame& frame, std::array<YCbCr, 4>& quadrants)
{
    // Samples the centre of each quadrant; chroma is read at half the coordinates, which takes
    // chroma planes at half width and height. A 640x480 frame reads luma at (160,120) and chroma
    // at (80,60).
    int points[4][2] = { { frame.width / 4, frame.height / 4 }, { 3 * frame.width / 4, frame.height / 4 }, { frame.width / 4, 3 * frame.height / 4 }, { 3 * frame.width / 4, 3 * frame.height / 4 } };
    for (int i = 0; i < 4; ++i) {
        int x = points[i][0], y = points[i][1];
        quadrants[size_t(i)] = { frame.data[0][y * frame.linesize[0] + x], frame.data[1][(y / 2) * frame.linesize[1] + x / 2], frame.data[2][(y / 2) * frame.linesize[2] + x / 2] };
    }
}

ProbedFrame keepFrame(const AVFrame& frame, const AVStream& stream)
{
    ProbedFrame kept;
    kept.width = frame.width;
    kept.height = frame.height;
    // Without a timestamp `seconds` stays 0, so the final sort puts such frames first.
    if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
        kept.seconds = double(frame.best_effort_timestamp) * av_q2d(stream.time_base);
    // Copies row by row because linesize can exceed the visible width; the kept planes are packed,
    // `width` bytes per row.
    auto copyPlane = [&](int plane, int width, int height, std::vector<uint8_t>& to) {
        to.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(to.data() + size_t(y) * size_t(width), frame.data[plane] + y * frame.linesize[plane], size_t(width));
    };
    copyPlane(0, frame.width, frame.height, kept.luma);
    // Chroma sizes round up: a 5-pixel-wide frame keeps 3 chroma columns.
    copyPlane(1, (frame.width + 1) / 2, (frame.height + 1) / 2, kept.cb);
    copyPlane(2, (frame.width + 1) / 2, (frame.height + 1) / 2, kept.cr);
    return kept;
}

// Running sums for the loudness and the pitch of the first audio channel.
struct AudioSums {
    double squares = 0;
    int64_t samples = 0;
    int64_t crossings = 0;
    int side = 0; // -1 below, +1 above the hysteresis band around zero, 0 before either
};

void measureAudio(const AVFrame& frame, AudioSums& sums)
{
    if (frame.format != AV_SAMPLE_FMT_FLTP && frame.format != AV_SAMPLE_FMT_FLT)
        return;
    auto* samples = reinterpret_cast<const float*>(frame.data[0]);
    // In packed float audio the channels interleave, so the first channel is every nb_channels-th
    // value; in planar float data[0] holds the first channel alone. Other sample formats are
    // skipped and add no samples.
    int step = frame.format == AV_SAMPLE_FMT_FLT ? frame.ch_layout.nb_channels : 1;
    for (int i = 0; i < frame.nb_samples; ++i) {
        float value = samples[i * step];
        sums.squares += double(value) * value;
        // A crossing counts only from one side of the band to the other, so coding noise around
        // zero adds none.
        constexpr float band = 0.01f;
        // Inside the band the previous side is kept, so a sine wave gives exactly two crossings
        // per period.
        int side = value > band ? 1 : value < -band ? -1 : sums.side;
        if (sums.side != 0 && side != sums.side)
            ++sums.crossings;
        sums.side = side;
        ++sums.samples;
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
    // The display matrix side data is nine 32-bit values; the rotation is derived from it.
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
struct DecodeTarget {
    const AVStream& stream;
    ProbedStream& probed;
    ProbedMovie& movie;
    AudioSums& audio;
    bool keepVideoFrames;
};

// A null packet puts the decoder in drain mode, so the last call per stream takes out frames it
// still held back.
void decode(AVCodecContext& context, const AVPacket* packet, DecodeTarget target)
{
    auto& probed = target.probed;
    if (avcodec_send_packet(&context, packet) < 0) {
        ++probed.decodeErrors;
        return;
    }
    AVFrame* frame = av_frame_alloc();
    int result;
    // Takes every frame the packet yielded; EAGAIN (more input needed) and EOF (fully drained) end
    // the loop normally, any other code counts as an error.
    while ((result = avcodec_receive_frame(&context, frame)) >= 0) {
        // decodedFrames is 0 only before the first frame, so the quadrants come from the first
        // frame out of the decoder.
        if (probed.isVideo && probed.decodedFrames == 0)
            keepQuadrants(*frame, target.movie.firstFrameQuadrants);
        if (probed.isVideo && target.keepVideoFrames)
            target.movie.videoFrames.push_back(keepFrame(*frame, target.stream));
        if (!probed.isVideo)
            measureAudio(*frame, target.audio);
        // A frame flagged as damaged still counts as decoded, and also as one error.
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

// The first stream not marked as video, whatever its media type.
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

std::optional<ProbedMovie> probeMovie(const std::filesystem::path& path, std::string* error, bool keepVideoFrames)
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
    // Fills in stream parameters that the container header alone may lack.
    avformat_find_stream_info(format, nullptr);
    ProbedMovie movie;
    movie.formatName = format->iformat->name;
    if (auto* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
        movie.majorBrand = brand->value;
    movie.topLevelBoxes = readTopLevelBoxes(path);
    movie.headerDurationSeconds = readHeaderDuration(path);
    // One decoder and one set of audio sums per stream, indexed by the stream index each packet
    // carries.
    std::vector<Decoder> decoders(format->nb_streams);
    std::vector<AudioSums> audio(format->nb_streams);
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
            decode(*decoders[size_t(packet->stream_index)].context, packet, { *stream, probed, movie, audio[size_t(packet->stream_index)], keepVideoFrames });
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // After the last packet each decoder is drained, so frames it held back for reordering are
    // counted too.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (decoders[i].context)
            decode(*decoders[i].context, nullptr, { *format->streams[i], movie.streams[i], movie, audio[i], keepVideoFrames });
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (audio[i].samples == 0)
            continue;
        movie.streams[i].audioRMS = std::sqrt(audio[i].squares / double(audio[i].samples));
        double seconds = double(audio[i].samples) / std::max(1, movie.streams[i].sampleRate);
        // Each period crosses zero twice: 48000 samples at 48 kHz with 880 crossings is one
        // second, so 440 Hz.
        movie.streams[i].audioFrequency = double(audio[i].crossings) / 2 / seconds;
    }
    // Ordered by timestamp; the stable sort keeps frames with equal times in the order they were
    // decoded.
    std::stable_sort(movie.videoFrames.begin(), movie.videoFrames.end(), [](const ProbedFrame& a, const ProbedFrame& b) { return a.seconds < b.seconds; });
    return movie;
}

// Uses the 4:2:0 layout keepFrame stores: chroma rows are (width + 1) / 2 wide and each chroma
// sample covers a 2x2 block. With width 5, (3,3) reads chroma index 1 * 3 + 1 = 4.
YCbCr ProbedFrame::at(int x, int y) const
{
    size_t chromaWidth = size_t(width + 1) / 2;
    size_t chroma = size_t(y / 2) * chromaWidth + size_t(x / 2);
    return { luma[size_t(y) * size_t(width) + size_t(x)], cb[chroma], cr[chroma] };
}

int distance(YCbCr a, YCbCr b)
{
    // (16,128,128) and (20,126,131) are 4 apart.
    return std::max({ std::abs(a.y - b.y), std::abs(a.cb - b.cb), std::abs(a.cr - b.cr) });
}

// Luma spans 16 to 235 (219 steps) and chroma spans 224 steps around 128; the divisors bring B−Y
// and R−Y into −0.5 to 0.5. White gives (235,128,128); pure red gives about (63,102,240).
YCbCr bt709(int red, int green, int blue)
{
    double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
    return { int(std::lround(16 + 219 * y)), int(std::lround(128 + 224 * cb)), int(std::lround(128 + 224 * cr)) };
}

}
