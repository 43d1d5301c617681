/*
 * Opens the movie with FFmpeg, picks its best video and audio streams and decodes the packets of
 * both through one loop. Each decoded frame goes to a Detector, which records flashes (a bright
 * frame after one that was not) and clicks (a loud sample after a quiet spell) into one
 * AVSyncReport. The report is owned by measure and shared by reference with the Detector for the
 * whole run. After the demuxer runs dry, both decoders are flushed with a null packet so their
 * buffered frames count too. Only then does pairUp match each click with its nearest flash, since
 * it needs the complete flash list.
 */
#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// These are unique_ptr deleters over FFmpeg's free functions, which take the pointer's address and
// so cannot be passed directly; each handle is released on every return path of measure.
struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecPointer = std::unique_ptr<AVCodecContext, CodecDeleter>;

std::string errorText(int result)
{
    // The buffer starts zeroed, so it already holds a terminated empty string before av_strerror
    // writes into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    return text;
}

// Returns null when the stream's codec has no decoder, when the context cannot be allocated or
// cannot take the stream's parameters, or when opening fails; measure treats any null as an
// undecodable movie.
CodecPointer openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    // Without a decoder the pointer stays null, and the check below returns at once.
    CodecPointer context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    // With the packets' time base the decoder moves a frame's time past the samples it skips
    // (the encoder's priming, which the movie's edit names), as a player does.
    context->pkt_timebase = stream.time_base;
#if defined(__SANITIZE_THREAD__)
    // FFmpeg's own decoding threads are not instrumented: ThreadSanitizer would report their
    // hand-offs as races. One thread decodes the same frames.
    context->thread_count = 1;
#else
    // A count of 0 lets FFmpeg choose how many decoding threads to use.
    context->thread_count = 0;
#endif
    // The context is moved out only when opening succeeds; otherwise it is destroyed here as the
    // function returns.
    return avcodec_open2(context.get(), codec, nullptr) >= 0 ? std::move(context) : nullptr;
}

// The mean of the luma plane on a sparse grid: flat pictures need no more.
double meanLuma(const AVFrame& frame)
{
    // Samples every 8th pixel in each direction, starting mid-cell at 4. A 1920×1080 frame gives
    // 240 × 135 = 32,400 samples rather than about two million. Only plane 0 is read, and it is
    // taken as luma.
    constexpr int step = 8;
    double sum = 0;
    int64_t count = 0;
    for (int y = step / 2; y < frame.height; y += step) {
        // The row offset is widened to 64 bits before multiplying, and rows are stepped by
        // linesize rather than width because rows may be padded.
        const uint8_t* row = frame.data[0] + int64_t(y) * frame.linesize[0];
        for (int x = step / 2; x < frame.width; x += step)
            sum += row[x], ++count;
    }
    // A frame 4 pixels wide or high or less yields no samples and counts as dark.
    return count ? sum / double(count) : 0;
}

// Reads sample `index` of channel 0 only, as a share of full scale. Planar formats keep channel 0
// in plane 0; packed ones interleave channels, so with two channels sample 3 of channel 0 is
// element 6. 16-bit values are divided by 32768, so −32768 becomes −1.0. Any other format reads as
// 0, so its audio never yields clicks.
double sampleValue(const AVFrame& frame, int index)
{
    switch (frame.format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float*>(frame.data[0])[index];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(frame.data[0])[index * frame.ch_layout.nb_channels];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t*>(frame.data[0])[index] / 32768.0;
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(frame.data[0])[index * frame.ch_layout.nb_channels] / 32768.0;
    default:
        return 0;
    }
}

// Runs over the decoded frames of both tracks, finding flashes and clicks as they come.
class Detector {
public:
    // `framePeriodSeconds`: 0 when the movie does not say its frame rate.
    Detector(const AVSyncProbe::Options& options, double framePeriodSeconds, AVSyncReport& report)
        : m_options(options)
        , m_framePeriodSeconds(framePeriodSeconds)
        , m_report(report)
    {
    }

    // Every frame is counted, but only timed frames take part. A flash is a bright frame after one
    // that was not bright. It is also after-gap when the frame rate is known and the frame came
    // more than 1.5 periods after the previous timed frame: at 30 fps (33.3 ms) a gap over 50 ms,
    // that is one missing frame, qualifies.
    void videoFrame(const AVFrame& frame, AVRational timeBase)
    {
        ++m_report.videoFrames;
        // An untimed frame leaves m_wasBright and the previous time as they were, so the next
        // timed frame is compared with the one before it.
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
            return;
        // With a 1/90000 time base, a timestamp of 180000 is 2.0 s.
        double seconds = double(frame.best_effort_timestamp) * av_q2d(timeBase);
        bool bright = meanLuma(frame) > m_options.brightLuma;
        if (bright && !m_wasBright) {
            m_report.flashes.push_back(seconds);
            if (m_framePeriodSeconds > 0 && seconds - m_previousFrameSeconds > 1.5 * m_framePeriodSeconds)
                m_report.flashesAfterGap.push_back(seconds);
        }
        m_wasBright = bright;
        m_previousFrameSeconds = seconds;
    }

    // A frame without a timestamp is placed at the end of the previous one, so time keeps running
    // from sample counts. A sample at or above clickLevel in magnitude is loud, but it starts a
    // click only after more than quietSeconds without one, so a burst gives one time.
    // m_lastLoudSeconds carries across frames, so a quiet spell can span frame boundaries. At 48
    // kHz, a frame starting at 1.0 s with its first loud sample at index 480 gives a click at 1.01
    // s.
    void audioFrame(const AVFrame& frame, AVRational timeBase)
    {
        double start = frame.best_effort_timestamp != AV_NOPTS_VALUE ? double(frame.best_effort_timestamp) * av_q2d(timeBase) : m_audioEnd;
        // The rate is clamped to at least 1, so a frame reporting rate 0 cannot divide by zero.
        double rate = std::max(1, frame.sample_rate);
        for (int i = 0; i < frame.nb_samples; ++i) {
            if (std::abs(sampleValue(frame, i)) < m_options.clickLevel)
                continue;
            double seconds = start + i / rate;
            if (seconds - m_lastLoudSeconds > m_options.quietSeconds)
                m_report.clicks.push_back(seconds);
            m_lastLoudSeconds = seconds;
        }
        m_audioEnd = start + frame.nb_samples / rate;
        // This sums decoded sample durations, not the span between timestamps.
        m_report.audioSeconds += frame.nb_samples / rate;
    }

private:
    // These references must outlive the detector; measure keeps the options and the report alive
    // for the whole run.
    const AVSyncProbe::Options& m_options;
    const double m_framePeriodSeconds;
    AVSyncReport& m_report;
    // Starts false, so a bright first frame reports a flash.
    bool m_wasBright { false };
    // Minus infinity before the first frame: a flash on it may have begun before the movie did.
    double m_previousFrameSeconds { -std::numeric_limits<double>::infinity() };
    // Minus infinity before the first loud sample, so that the first one always starts a click (a
    // plain value: GCC's -O3 takes an optional's value for uninitialised here).
    double m_lastLoudSeconds { -std::numeric_limits<double>::infinity() };
    // End of the previous audio frame, used only for untimed frames; it is 0 before any frame.
    double m_audioEnd { 0 };
};

// Every click with the flash nearest to it, if near enough.
void pairUp(AVSyncReport& report, double maximumOffset)
{
    // Sorting lets lower_bound find the first flash at or after the click. The nearest flash is
    // that one or the one just before, and a tie goes to the later flash. With flashes 1.0 and 2.0
    // and a click at 1.6, 2.0 is 0.4 away and 1.0 is 0.6 away, so 2.0 is paired if maximumOffset
    // is at least 0.4. Two clicks may share one flash.
    std::sort(report.flashes.begin(), report.flashes.end());
    for (double click : report.clicks) {
        auto after = std::lower_bound(report.flashes.begin(), report.flashes.end(), click);
        std::optional<double> nearest;
        if (after != report.flashes.end())
            nearest = *after;
        if (after != report.flashes.begin() && (!nearest || click - *(after - 1) < *nearest - click))
            nearest = *(after - 1);
        if (nearest && std::abs(click - *nearest) <= maximumOffset) {
            // Exact equality is enough, because both lists hold the same double computed once in
            // videoFrame.
            bool afterGap = std::find(report.flashesAfterGap.begin(), report.flashesAfterGap.end(), *nearest) != report.flashesAfterGap.end();
            report.pairs.push_back({ *nearest, click, afterGap });
        }
    }
}

}

// Uses the default Options.
std::optional<AVSyncReport> AVSyncProbe::measure(const std::filesystem::path& path, std::string* error)
{
    return measure(path, Options {}, error);
}

std::optional<AVSyncReport> AVSyncProbe::measure(const std::filesystem::path& path, const Options& options, std::string* error)
{
    // Stores the reason when the caller asked for one, and yields an empty optional.
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    AVFormatContext* opened = nullptr;
    if (int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); result < 0)
        return fail("cannot open " + path.string() + ": " + errorText(result));
    // The unique_ptr takes ownership only after a successful open.
    std::unique_ptr<AVFormatContext, InputDeleter> format(opened);
    // Its result is not checked; the stream search below decides whether the movie is usable.
    avformat_find_stream_info(format.get(), nullptr);
    // A negative index means no such stream, and a missing stream of either kind fails the
    // measurement.
    int videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || audioIndex < 0)
        return fail(path.string() + " has no video track or no audio track");
    // Index 0 is the video decoder and index 1 the audio one; drain uses the same numbering.
    CodecPointer decoders[2] = { openDecoder(*format->streams[videoIndex]), openDecoder(*format->streams[audioIndex]) };
    if (!decoders[0] || !decoders[1])
        return fail("cannot decode the tracks of " + path.string());

    AVSyncReport report;
    AVRational frameRate = av_guess_frame_rate(format.get(), format->streams[videoIndex], nullptr);
    // The frame period is the inverse of the guessed rate, so 30000/1001 fps gives about 0.0334 s.
    // An unknown rate gives 0, which turns off after-gap marking.
    Detector detector(options, frameRate.num > 0 && frameRate.den > 0 ? av_q2d(av_inv_q(frameRate)) : 0, report);
    // Both decoders reuse one frame; av_frame_unref empties it after each frame for the next
    // receive.
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    // Sends one packet, or null to start a flush, to decoder `which`, then takes every frame the
    // decoder gives up now. The receive loop stops when the decoder wants more input or has ended.
    // A packet the decoder refuses is skipped along with any frames it would have given.
    auto drain = [&](int which, const AVPacket* packet) {
        AVCodecContext& decoder = *decoders[which];
        AVRational timeBase = format->streams[which == 0 ? videoIndex : audioIndex]->time_base;
        if (avcodec_send_packet(&decoder, packet) < 0)
            return;
        while (avcodec_receive_frame(&decoder, frame.get()) >= 0) {
            if (which == 0)
                detector.videoFrame(*frame, timeBase);
            else
                detector.audioFrame(*frame, timeBase);
            av_frame_unref(frame.get());
        }
    };
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    // Packets of other streams are dropped, and each packet is unreferenced after use so the
    // single packet can be refilled.
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == videoIndex || packet->stream_index == audioIndex)
            drain(packet->stream_index == videoIndex ? 0 : 1, packet.get());
        av_packet_unref(packet.get());
    }
    // A null packet drains each decoder's buffered frames; without this, flashes or clicks near
    // the end would be lost.
    drain(0, nullptr);
    drain(1, nullptr);
    // Pairing runs last because it sorts and searches the complete flash list.
    pairUp(report, options.maximumOffsetSeconds);
    return report;
}
