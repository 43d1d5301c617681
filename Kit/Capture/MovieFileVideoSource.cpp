#include "Kit/Capture/MovieFileVideoSource.hpp"

#include "Kit/Capture/MovieFileCameras.hpp"
#include "Kit/Capture/MovieFilePlayback.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <string>

namespace kit {

namespace {

// The colour description cameras give their frames, so that what follows treats both sources alike.
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

// A frame's colour matrix and range are codes copied from the file unchecked (an MPEG-4 stream's
// header carries any byte there), so the enum fields may hold values outside their enums: reading
// them as enums would be undefined. They are read as the ints they are stored in.
template<typename Enum>
int storedCode(const Enum& field)
{
    static_assert(sizeof(Enum) == sizeof(int));
    int code;
    std::memcpy(&code, &field, sizeof code);
    return code;
}

// The matrices swscale knows by the file's code; any other code gets its default (BT.601).
int knownColourMatrix(int code)
{
    switch (code) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return code;
    default:
        return SWS_CS_DEFAULT;
    }
}

}

MovieFileVideoSource::MovieFileVideoSource(std::filesystem::path path, double frameRate)
    : MovieFileVideoSource(MovieFileCameras::create(std::move(path)), frameRate)
{
}

MovieFileVideoSource::MovieFileVideoSource(std::shared_ptr<MovieFileCameras> cameras, double frameRate)
    : m_cameras(std::move(cameras))
    , m_frameRate(frameRate)
{
}

const std::filesystem::path& MovieFileVideoSource::path() const
{
    return m_cameras->path();
}

MovieFileVideoSource::~MovieFileVideoSource()
{
    sws_freeContext(m_scaler);
    av_frame_free(&m_cropped);
}

bool MovieFileVideoSource::configure(int width, int height, FourCharCode pixelFormat)
{
    bool sizeFits = width > 0 && height > 0 && width <= PixelBuffer::maximumDimension && height <= PixelBuffer::maximumDimension;
    if (!hasBGRA32Layout(pixelFormat) || !sizeFits || !(m_frameRate > 0 && std::isfinite(m_frameRate))) {
        Console::print("MovieFileVideoSource " + path().string() + ": cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '"
            + fourCharCodeString(pixelFormat) + "' frames at " + std::to_string(m_frameRate) + " frames per second");
        return false;
    }
    if (!m_playback) {
        std::string error;
        m_playback = m_cameras->playback(error);
        if (!m_playback) {
            Console::print("Could not open movie file " + path().string() + ": " + error);
            return false;
        }
    }
    if (!m_cropped && !(m_cropped = av_frame_alloc()))
        return false;
    auto pool = PixelBufferPool::create({}, { pixelFormat, width, height, colourDescription() });
    if (!pool)
        return false; // the pool printed why
    m_pool = std::move(pool);
    m_width = width;
    m_height = height;
    m_scalerInput = {}; // made again for the new size
    return true;
}

std::shared_ptr<PixelBuffer> MovieFileVideoSource::makeFrame(int64_t index)
{
    if (!m_pool)
        fatalError("makeFrame before a successful configure", "Kit/MovieFileVideoSource");
    auto buffer = m_pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer)
        return nullptr;
    if (!m_playback->pictureAt(double(index) / m_frameRate, *m_cropped))
        return nullptr;
    crop(*m_cropped);
    if (!scale(*buffer))
        return nullptr;
    return buffer;
}

// To the frame's proportions, around the picture's middle.
void MovieFileVideoSource::crop(AVFrame& picture) const
{
    // Compare width / height of picture and frame without division: w * H against W * h.
    int64_t pictureWide = int64_t(picture.width) * m_height, frameWide = int64_t(m_width) * picture.height;
    if (pictureWide > frameWide) {
        auto keep = size_t(frameWide / m_height);
        picture.crop_left = (size_t(picture.width) - keep) / 2;
        picture.crop_right = size_t(picture.width) - keep - picture.crop_left;
    } else if (pictureWide < frameWide) {
        auto keep = size_t(int64_t(picture.width) * m_height / m_width);
        picture.crop_top = (size_t(picture.height) - keep) / 2;
        picture.crop_bottom = size_t(picture.height) - keep - picture.crop_top;
    }
}

bool MovieFileVideoSource::scale(PixelBuffer& buffer)
{
    if (av_frame_apply_cropping(m_cropped, AV_FRAME_CROP_UNALIGNED) < 0 || !prepareScaler(*m_cropped))
        return false;
    buffer.lockBaseAddress();
    uint8_t* destination[4] = { buffer.baseAddress(), nullptr, nullptr, nullptr };
    int destinationStride[4] = { int(buffer.bytesPerRow()), 0, 0, 0 };
    sws_scale(m_scaler, m_cropped->data, m_cropped->linesize, 0, m_cropped->height, destination, destinationStride);
    buffer.unlockBaseAddress();
    return true;
}

bool MovieFileVideoSource::prepareScaler(const AVFrame& cropped)
{
    const int matrix = knownColourMatrix(storedCode(cropped.colorspace));
    const bool fullRange = storedCode(cropped.color_range) == AVCOL_RANGE_JPEG;
    ScalerInput input { cropped.width, cropped.height, cropped.format, matrix, fullRange };
    if (m_scaler && input == m_scalerInput)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = sws_getContext(cropped.width, cropped.height, AVPixelFormat(cropped.format), m_width, m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_scalerInput = input;
    if (!m_scaler)
        return false;
    // The file's own matrix and range: an untagged file gets swscale's default (BT.601).
    const int* coefficients = sws_getCoefficients(matrix);
    sws_setColorspaceDetails(m_scaler, coefficients, fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
    return true;
}

}
