#include "Kit/Writer/VideoEncoder.hpp"

#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Writer/BGRAToYUVConverter.hpp"
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"

#include <pthread.h>

#include <chrono>
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kit {

namespace {

// Renames the calling thread until the end of the scope.
class ThreadNameDuringScope {
public:
    explicit ThreadNameDuringScope(const char* name)
    {
        pthread_getname_np(pthread_self(), m_previous, sizeof m_previous);
        pthread_setname_np(pthread_self(), name);
    }
    ~ThreadNameDuringScope() { pthread_setname_np(pthread_self(), m_previous); }
    ThreadNameDuringScope(const ThreadNameDuringScope&) = delete;
    ThreadNameDuringScope& operator=(const ThreadNameDuringScope&) = delete;

private:
    char m_previous[16] {};
};

void configure(AVCodecContext& context, const VideoEncoderSettings& settings, const VideoEncoder::Effort& effort)
{
    context.width = settings.width;
    context.height = settings.height;
    context.pix_fmt = AV_PIX_FMT_YUV420P;
    context.time_base = VideoEncoder::timeBase;
    context.framerate = av_d2q(settings.expectedFrameRate, 100000);
    context.bit_rate = settings.averageBitRate;
    context.gop_size = settings.maxKeyFrameInterval;
    context.keyint_min = 1;
    context.max_b_frames = 0;
    context.color_primaries = AVCOL_PRI_BT709;
    context.color_trc = AVCOL_TRC_BT709;
    context.colorspace = AVCOL_SPC_BT709;
    context.color_range = AVCOL_RANGE_MPEG;
    // The movie keeps the parameter sets in its sample description.
    context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(context.priv_data, "preset", videoEncoderPresetName(effort.preset), 0);
    av_opt_set(context.priv_data, "profile", settings.profileName(), 0);
    if (effort.realTime)
        av_opt_set(context.priv_data, "tune", "zerolatency", 0);
    if (effort.parameterSetsOf)
        av_opt_set(context.priv_data, "x264-params", videoEncoderPresetHeaderOptions(*effort.parameterSetsOf), 0);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}

std::unique_ptr<VideoEncoder> VideoEncoder::create(const VideoEncoderSettings& settings, bool realTime, std::string& error)
{
    if (!realTime)
        return create(settings, Effort {}, error);
    auto preset = VideoEncoderPresetChooser::shared().presetFor(settings.width, settings.height, settings.expectedFrameRate);
    return create(settings, { preset, true, true }, error);
}

std::unique_ptr<VideoEncoder> VideoEncoder::create(const VideoEncoderSettings& settings, const Effort& effort, std::string& error)
{
    auto context = open(settings, effort, error);
    if (!context)
        return nullptr;
    auto encoder = std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(context), settings, effort));
    if (!encoder->m_frame) {
        error = "out of memory";
        return nullptr;
    }
    return encoder;
}

CodecContextPointer VideoEncoder::open(const VideoEncoderSettings& settings, const Effort& effort, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "no H.264 encoder (libx264) in this FFmpeg";
        return nullptr;
    }
    CodecContextPointer context(avcodec_alloc_context3(codec));
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    configure(*context, settings, effort);
    // libx264 starts its worker threads here, and a new thread takes its maker's name: they are
    // named for what they do, not for whichever queue opened the movie.
    ThreadNameDuringScope workerName("x264 worker");
    if (int result = avcodec_open2(context.get(), codec, nullptr); result < 0) {
        error = ffmpegErrorText("opening the H.264 encoder", result);
        return nullptr;
    }
    return context;
}

VideoEncoder::VideoEncoder(CodecContextPointer context, const VideoEncoderSettings& settings, const Effort& effort)
    : m_context(std::move(context))
    , m_settings(settings)
    , m_effort(effort)
    , m_frame(av_frame_alloc())
{
    if (effort.watched) {
        m_pace.emplace(settings.expectedFrameRate);
        m_recording = true;
        VideoEncoderPresetChooser::shared().noteRecordingBegan();
    }
}

VideoEncoder::~VideoEncoder()
{
    if (m_recording)
        VideoEncoderPresetChooser::shared().noteRecordingEnded();
    sws_freeContext(m_scaler);
}

bool VideoEncoder::prepareScaler(int width, int height, std::string& error)
{
    if (m_scaler && width == m_sourceWidth && height == m_sourceHeight)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, m_context->width, m_context->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        error = "no conversion from the buffer's size to the movie's";
        return false;
    }
    m_sourceWidth = width;
    m_sourceHeight = height;
    // Full-range RGB in, BT.709 limited-range YUV out, as the stream is tagged.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(m_scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool VideoEncoder::convert(PixelBuffer& buffer, std::string& error)
{
    bool sameSize = buffer.width() == m_context->width && buffer.height() == m_context->height;
    if (!sameSize && !prepareScaler(buffer.width(), buffer.height(), error))
        return false;
    if (!m_frame->data[0]) {
        m_frame->format = m_context->pix_fmt;
        m_frame->width = m_context->width;
        m_frame->height = m_context->height;
        if (int result = av_frame_get_buffer(m_frame.get(), 0); result < 0) {
            error = ffmpegErrorText("allocating a frame", result);
            return false;
        }
    }
    // The encoder may still hold the previous picture; then this gives a fresh one.
    if (int result = av_frame_make_writable(m_frame.get()); result < 0) {
        error = ffmpegErrorText("allocating a frame", result);
        return false;
    }
    buffer.lockBaseAddress(PixelBuffer::LockFlags::readOnly);
    if (sameSize) {
        BGRAToYUVConverter::convert(buffer.baseAddress(), buffer.bytesPerRow(), buffer.width(), buffer.height(),
            { m_frame->data[0], m_frame->linesize[0], m_frame->data[1], m_frame->linesize[1], m_frame->data[2], m_frame->linesize[2] });
    } else {
        const uint8_t* source[] = { buffer.baseAddress() };
        const int sourceStride[] = { int(buffer.bytesPerRow()) };
        sws_scale(m_scaler, source, sourceStride, 0, buffer.height(), m_frame->data, m_frame->linesize);
    }
    buffer.unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
    return true;
}

bool VideoEncoder::encode(PixelBuffer& buffer, int64_t presentationTime, PacketList& packets, std::string& error)
{
    if (!convert(buffer, error))
        return false;
    m_frame->pts = presentationTime;
    size_t first = packets.size();
    auto start = std::chrono::steady_clock::now();
    bool encoded = encodeFrame(*m_context, m_frame.get(), packets, error);
    m_lastEncodeSeconds = secondsSince(start);
    if (encoded && m_pace && !m_steppedDown)
        keepPace(packets);
    setDurations(packets, first);
    return encoded;
}

void VideoEncoder::keepPace(PacketList& packets)
{
    // At the fastest preset there is nothing to step down to: frames the writer cannot wait for
    // are dropped and counted, as always.
    if (!m_pace->frameEncoded(m_lastEncodeSeconds) || m_effort.preset == VideoEncoderPreset::ultrafast)
        return;
    auto preset = m_effort.preset;
    double framesPerSecond = m_pace->framesPerSecond();
    std::string error;
    if (!stepDown(packets, error)) {
        // Tried once; the movie goes on as it is, and tells the chooser nothing it did not measure.
        m_pace.reset();
        return;
    }
    VideoEncoderPresetChooser::shared().noteFellBehind(preset, m_effort.preset, framesPerSecond, m_settings.width, m_settings.height, m_settings.expectedFrameRate);
}

bool VideoEncoder::stepDown(PacketList& packets, std::string& error)
{
    if (m_effort.preset == VideoEncoderPreset::ultrafast)
        return false;
    // The movie's parameter sets are those of the preset it started with.
    Effort fallback { VideoEncoderPreset::ultrafast, m_effort.realTime, false, m_effort.parameterSetsOf.value_or(m_effort.preset) };
    auto context = open(m_settings, fallback, error);
    if (!context)
        return false;
    // Without B-frames or look-ahead nothing waits in the old encoder, but what it has goes first.
    if (!encodeFrame(*m_context, nullptr, packets, error))
        return false;
    m_context = std::move(context);
    m_effort = fallback;
    m_steppedDown = true;
    return true;
}

bool VideoEncoder::flush(PacketList& packets, std::string& error)
{
    size_t first = packets.size();
    bool encoded = encodeFrame(*m_context, nullptr, packets, error);
    setDurations(packets, first);
    // A movie that kept pace tells how fast its preset went while the application worked beside it.
    auto& chooser = VideoEncoderPresetChooser::shared();
    if (m_pace && !m_steppedDown && m_pace->judgedFrames() >= VideoEncoderPace::window)
        chooser.noteRecorded(m_effort.preset, m_pace->framesPerSecond(), m_settings.width, m_settings.height, m_settings.expectedFrameRate);
    // The recording is over once drained, however long its writer is kept.
    if (m_recording)
        chooser.noteRecordingEnded();
    m_recording = false;
    return encoded;
}

void VideoEncoder::setDurations(PacketList& packets, size_t first) const
{
    // A fragment's last sample has no successor to measure its duration by; the expected frame
    // duration stands in.
    int64_t duration = av_rescale_q(1, av_inv_q(m_context->framerate), timeBase);
    for (size_t i = first; i < packets.size(); ++i)
        if (packets[i]->duration <= 0)
            packets[i]->duration = duration;
}

}
