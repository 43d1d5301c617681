#include "Kit/Writer/MovieRemuxer.hpp"

#include "Kit/Writer/VideoEncoder.hpp"

#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {

struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

struct OutputDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

bool copyStreams(AVFormatContext& input, AVFormatContext& output, std::string& error)
{
    for (unsigned index = 0; index < input.nb_streams; ++index) {
        AVStream* source = input.streams[index];
        AVStream* target = avformat_new_stream(&output, nullptr);
        if (!target || avcodec_parameters_copy(target->codecpar, source->codecpar) < 0) {
            error = "out of memory";
            return false;
        }
        target->codecpar->codec_tag = 0;
        target->time_base = source->time_base;
        // The track's display matrix travels as stream side data.
        for (int side = 0; side < source->nb_side_data; ++side) {
            const AVPacketSideData& data = source->side_data[side];
            uint8_t* copy = av_stream_new_side_data(target, data.type, data.size);
            if (!copy) {
                error = "out of memory";
                return false;
            }
            memcpy(copy, data.data, data.size);
        }
    }
    return true;
}

using TrackTimings = std::vector<FragmentedMovieFile::TrackTiming>;

bool copyPackets(AVFormatContext& input, AVFormatContext& output, const TrackTimings& timings, std::string& error)
{
    // By stream: what to add to a read timestamp to put it on the movie's timeline.
    std::vector<std::optional<int64_t>> shifts(input.nb_streams);
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        error = "out of memory";
        return false;
    }
    int result = 0;
    while ((result = av_read_frame(&input, packet)) >= 0) {
        AVStream* source = input.streams[packet->stream_index];
        auto& shift = shifts[size_t(packet->stream_index)];
        auto timing = size_t(packet->stream_index) < timings.size() ? timings[size_t(packet->stream_index)] : FragmentedMovieFile::TrackTiming {};
        if (!shift) {
            int64_t target = timing.decodeTime ? av_rescale_q(*timing.decodeTime, timing.timeBase, source->time_base) : packet->dts;
            shift = target - packet->dts;
        }
        // The muxer takes a track's length from its last packet's duration, which fragments
        // do not give back.
        if (packet->duration <= 0)
            packet->duration = av_rescale_q(timing.lastDuration, timing.timeBase, source->time_base);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += *shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += *shift;
        av_packet_rescale_ts(packet, source->time_base, output.streams[packet->stream_index]->time_base);
        packet->pos = -1;
        result = av_interleaved_write_frame(&output, packet);
        if (result < 0)
            break;
    }
    av_packet_free(&packet);
    if (result < 0 && result != AVERROR_EOF) {
        error = ffmpegErrorText("copying the movie", result);
        return false;
    }
    return true;
}

bool remux(const std::filesystem::path& source, const std::filesystem::path& target, const TrackTimings& timings, std::string& error)
{
    AVFormatContext* opened = nullptr;
    if (int result = avformat_open_input(&opened, source.c_str(), nullptr, nullptr); result < 0) {
        error = ffmpegErrorText("reading the recorded movie", result);
        return false;
    }
    Input input(opened);
    AVFormatContext* made = nullptr;
    if (int result = avformat_alloc_output_context2(&made, nullptr, "mov", target.c_str()); result < 0) {
        error = ffmpegErrorText("making the finished movie", result);
        return false;
    }
    Output output(made);
    if (!copyStreams(*input, *output, error))
        return false;
    if (int result = avio_open(&output->pb, target.c_str(), AVIO_FLAG_WRITE); result < 0) {
        error = ffmpegErrorText("opening " + target.string(), result);
        return false;
    }
    // The edits that place a late track are counted in the movie's time scale. The muxer's own,
    // 1000, rounds them down to the millisecond: a video track that starts a frame after the
    // sound (1/30 s) would play its pictures a third of a millisecond early. The video track's
    // time scale keeps them exact, and a late sound track within a hundredth of a millisecond.
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "movie_timescale", VideoEncoder::timeBase.den, 0);
    int written = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (written < 0) {
        error = ffmpegErrorText("writing the finished movie's header", written);
        return false;
    }
    if (!copyPackets(*input, *output, timings, error))
        return false;
    int result = av_write_trailer(output.get());
    if (result >= 0 && output->pb->error < 0)
        result = output->pb->error;
    int closed = avio_closep(&output->pb);
    if (result >= 0)
        result = closed;
    if (result < 0) {
        error = ffmpegErrorText("writing the finished movie", result);
        return false;
    }
    return true;
}

}

bool MovieRemuxer::remuxInPlace(const std::filesystem::path& path, const std::vector<FragmentedMovieFile::TrackTiming>& timings, std::string& error)
{
    auto temporary = path.parent_path() / ("." + path.filename().string() + ".finishing");
    std::error_code ignored;
    if (!remux(path, temporary, timings, error)) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // On disk before it takes the recording's place, so that a power loss leaves one or the other.
    if (int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        error = "replacing the recorded movie: " + renamed.message();
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}
