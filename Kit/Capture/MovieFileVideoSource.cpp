#include "Kit/Capture/MovieFileVideoSource.hpp"

#include "Kit/Capture/MovieFileDecoder.hpp"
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
    : m_path(std::move(path))
    , m_frameRate(frameRate)
{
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
        Console::print("MovieFileVideoSource " + m_path.string() + ": cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '"
            + fourCharCodeString(pixelFormat) + "' frames at " + std::to_string(m_frameRate) + " frames per second");
        return false;
    }
    if (!m_decoder) {
        std::string error;
        m_decoder = MovieFileDecoder::open(m_path, error);
        if (!m_decoder) {
            Console::print("Could not open movie file " + m_path.string() + ": " + error);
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

// Where frame `index` falls in the file, looping once the length is known.
double MovieFileVideoSource::secondsOfFrame(int64_t index) const
{
    double seconds = double(index) / m_frameRate;
    auto duration = m_decoder->durationSeconds();
    if (!duration || *duration <= 0)
        return std::max(seconds, 0.0);
    double looped = std::fmod(seconds, *duration);
    return looped < 0 ? looped + *duration : looped;
}

std::shared_ptr<PixelBuffer> MovieFileVideoSource::makeFrame(int64_t index)
{
    if (!m_pool)
        fatalError("makeFrame before a successful configure", "Kit/MovieFileVideoSource");
    auto buffer = m_pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer)
        return nullptr;
    const AVFrame* frame = m_decoder->frameAt(secondsOfFrame(index));
    if (!frame || !scale(*frame, *buffer))
        return nullptr;
    return buffer;
}

// Crops the decoded picture to the frame's proportions around its middle, then scales it.
bool MovieFileVideoSource::scale(const AVFrame& frame, PixelBuffer& buffer)
{
    av_frame_unref(m_cropped);
    if (av_frame_ref(m_cropped, &frame) < 0)
        return false;
    // Compare width / height of picture and frame without division: w * H against W * h.
    int64_t pictureWide = int64_t(frame.width) * m_height, frameWide = int64_t(m_width) * frame.height;
    if (pictureWide > frameWide) {
        auto keep = size_t(frameWide / m_height);
        m_cropped->crop_left = (size_t(frame.width) - keep) / 2;
        m_cropped->crop_right = size_t(frame.width) - keep - m_cropped->crop_left;
    } else if (pictureWide < frameWide) {
        auto keep = size_t(int64_t(frame.width) * m_height / m_width);
        m_cropped->crop_top = (size_t(frame.height) - keep) / 2;
        m_cropped->crop_bottom = size_t(frame.height) - keep - m_cropped->crop_top;
    }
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
