/*
 * Reads the properties a catalog row needs from a movie or a JPEG without decoding any pictures.
 * movie opens a file with libavformat's QuickTime demuxer and takes the first video stream that
 * has a size. photo reads a JPEG's header from bytes, photoFile loads a file under a size limit
 * and hands it to photo, and anyFile picks between them by the file's first three bytes. Width and
 * height are reported as the picture is shown, swapped for a quarter turn. Each failure returns
 * nothing and, when `error` is given, the reason.
 */
#include "Kit/Photos/MediaProbe.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"

#include <cmath>
#include <fstream>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace kit {

namespace {

// A unique_ptr deleter. avformat_close_input takes the pointer's address, frees the context and
// clears the local copy.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

std::optional<MediaProbe::Properties> fail(std::string* error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

std::string ffmpegText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The transform's angle in degrees, counter-clockwise in its y-down plane, as the writer was
// given it: av_display_rotation_get counts the other way.
int rotationOf(const AVStream& stream)
{
    size_t size = 0;
    auto* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The display matrix is nine int32 values. When it is missing or too short, the stream is read
    // as unturned.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    double degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(degrees))
        return 0;
    // std::remainder brings the angle into [-180, 180]: 270 becomes -90, and 450 becomes 90. Both
    // -180 and 180 can come out of it, so a half turn is always reported as 180.
    int rounded = int(std::lround(std::remainder(degrees, 360.0)));
    return rounded == -180 ? 180 : rounded;
}

double durationOf(const AVFormatContext& context, const AVStream& stream)
{
    // The container's duration is in AV_TIME_BASE units and is preferred. Otherwise the stream's
    // duration is scaled by its time_base, so 90000 at 1/30000 gives 3 seconds. When neither is
    // known, the duration is 0.
    if (context.duration != AV_NOPTS_VALUE && context.duration > 0)
        return double(context.duration) / AV_TIME_BASE;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return double(stream.duration) * av_q2d(stream.time_base);
    return 0;
}

}

std::optional<MediaProbe::Properties> MediaProbe::movie(const std::filesystem::path& path, std::string* error)
{
    // Only the QuickTime reader: a movie asset is a QuickTime or MPEG-4 file, never whatever else
    // libavformat would guess from the bytes.
    AVFormatContext* raw = nullptr;
    // Forcing the "mov" demuxer means a file of any other container fails here instead of being
    // opened by a guessed format.
    if (int result = avformat_open_input(&raw, path.c_str(), av_find_input_format("mov"), nullptr); result < 0)
        return fail(error, path.filename().string() + " is not a movie: " + ffmpegText(result));
    std::unique_ptr<AVFormatContext, InputCloser> context(raw);
    const AVStream* video = nullptr;
    // Streams with zero width or height are passed over. A file with only audio, or only such
    // streams, is rejected below.
    for (unsigned i = 0; i < context->nb_streams && !video; ++i) {
        auto* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream->codecpar->width > 0 && stream->codecpar->height > 0)
            video = stream;
    }
    if (!video)
        return fail(error, path.filename().string() + " is not a movie: it has no video track");
    Properties properties;
    properties.mediaType = AssetMediaType::video;
    properties.durationSeconds = durationOf(*context, *video);
    properties.rotationDegrees = rotationOf(*video);
    // Only ±90 swaps the sides. A half turn keeps the stored width and height.
    bool quarterTurn = std::abs(properties.rotationDegrees) == 90;
    properties.pixelWidth = quarterTurn ? video->codecpar->height : video->codecpar->width;
    properties.pixelHeight = quarterTurn ? video->codecpar->width : video->codecpar->height;
    return properties;
}

std::optional<MediaProbe::Properties> MediaProbe::photo(std::span<const uint8_t> bytes, std::string* error)
{
    auto info = JPEGCodec::readInfo(bytes);
    // A non-empty error text is how readInfo reports failure.
    if (!info.error.empty())
        return fail(error, "not a JPEG photo: " + info.error);
    Properties properties;
    properties.mediaType = AssetMediaType::image;
    properties.orientation = exifOrientation(info.orientation);
    // EXIF 5 to 8 turn the picture a quarter: it is shown with its sides swapped.
    bool quarterTurn = properties.orientation >= 5;
    properties.pixelWidth = quarterTurn ? info.height : info.width;
    properties.pixelHeight = quarterTurn ? info.width : info.height;
    return properties;
}

std::optional<MediaProbe::Properties> MediaProbe::photoFile(const std::filesystem::path& path, std::string* error)
{
    auto size = FileManager::fileSize(path);
    // When the size cannot be read, the limit is not checked and the file is read anyway.
    if (size && *size > ImageCoder::maximumFileBytes)
        return fail(error, path.filename().string() + " is too large for a photo");
    std::string reason;
    auto contents = FileManager::contentsOfFile(path, &reason);
    if (!contents)
        return fail(error, reason);
    auto properties = photo(std::span(reinterpret_cast<const uint8_t*>(contents->data()), contents->size()), &reason);
    if (!properties)
        return fail(error, path.filename().string() + " is " + reason);
    return properties;
}

std::optional<MediaProbe::Properties> MediaProbe::anyFile(const std::filesystem::path& path, std::string* error)
{
    uint8_t head[3] {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than three bytes, or one without the JPEG signature, is tried as a movie, so
    // its failure reason is the movie's.
    if (file.gcount() == sizeof head && JPEGCodec::hasSignature(head))
        return photoFile(path, error);
    return movie(path, error);
}

}
