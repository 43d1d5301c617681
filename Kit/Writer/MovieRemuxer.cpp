#include "Kit/Writer/MovieRemuxer.hpp"

#include "Kit/Foundation/Volume.hpp"
#include "Kit/Writer/FFmpegLog.hpp"
#include "Kit/Writer/VideoEncoder.hpp"

#include <algorithm>
#include <mutex>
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

// The first `size` bytes of a file as libavformat's input, so that the demuxer finds the end of
// the file where the last whole fragment ends, not in the middle of the one being written.
class BoundedFile {
public:
    BoundedFile(const std::filesystem::path& path, uint64_t size)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
        , m_size(int64_t(size))
    {
        constexpr int bufferSize = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        if (m_fd < 0 || !buffer) {
            av_free(buffer);
            return;
        }
        m_context = avio_alloc_context(buffer, bufferSize, 0, this, &BoundedFile::read, nullptr, &BoundedFile::seek);
        if (!m_context)
            av_free(buffer);
    }
    ~BoundedFile()
    {
        if (m_context)
            av_freep(&m_context->buffer);
        avio_context_free(&m_context);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    AVIOContext* context() const { return m_context; }

private:
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto& file = *static_cast<BoundedFile*>(opaque);
        int64_t wanted = std::min<int64_t>(size, file.m_size - file.m_position);
        if (wanted <= 0)
            return AVERROR_EOF;
        ssize_t got = ::pread(file.m_fd, buffer, size_t(wanted), file.m_position);
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        file.m_position += got;
        return int(got);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto& file = *static_cast<BoundedFile*>(opaque);
        if (whence & AVSEEK_SIZE)
            return file.m_size;
        whence &= ~AVSEEK_FORCE;
        int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? file.m_position + offset : whence == SEEK_END ? file.m_size + offset : -1;
        if (target < 0)
            return AVERROR(EINVAL);
        file.m_position = target;
        return target;
    }

    int m_fd;
    int64_t m_size;
    int64_t m_position { 0 };
    AVIOContext* m_context { nullptr };
};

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
    // By stream: what to add to a read timestamp to put it on the movie's timeline, and the
    // decode time of the packet before.
    std::vector<std::optional<int64_t>> shifts(input.nb_streams);
    std::vector<std::optional<int64_t>> previousDecodeTimes(input.nb_streams);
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
        // do not give back; a recording cut off has only the step from its packet before.
        auto& previous = previousDecodeTimes[size_t(packet->stream_index)];
        if (packet->duration <= 0 && timing.lastDuration > 0)
            packet->duration = av_rescale_q(timing.lastDuration, timing.timeBase, source->time_base);
        if (packet->duration <= 0 && previous && packet->dts != AV_NOPTS_VALUE)
            packet->duration = packet->dts - *previous;
        if (packet->dts != AV_NOPTS_VALUE)
            previous = packet->dts;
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

Input openInput(const std::filesystem::path& source, BoundedFile* bounded, std::string& error)
{
    AVFormatContext* opened = nullptr;
    if (bounded) {
        opened = avformat_alloc_context();
        if (!opened || !bounded->context()) {
            avformat_free_context(opened);
            error = "cannot read " + source.string();
            return nullptr;
        }
        opened->pb = bounded->context();
        opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    if (int result = avformat_open_input(&opened, source.c_str(), nullptr, nullptr); result < 0) {
        error = ffmpegErrorText("reading the recorded movie", result);
        return nullptr;
    }
    return Input(opened);
}

bool remux(const std::filesystem::path& source, const std::filesystem::path& target, const TrackTimings& timings, std::optional<uint64_t> readableBytes,
    std::string& error)
{
    std::optional<BoundedFile> bounded;
    if (readableBytes)
        bounded.emplace(source, *readableBytes);
    // Declared after the file it may read through, so that it closes first.
    Input input = openInput(source, bounded ? &*bounded : nullptr, error);
    if (!input)
        return false;
    AVFormatContext* made = nullptr;
    if (int result = avformat_alloc_output_context2(&made, nullptr, "mov", target.c_str()); result < 0) {
        error = ffmpegErrorText("making the finished movie", result);
        return false;
    }
    Output output(made);
    if (!copyStreams(*input, *output, error))
        return false;
    // The copy takes about as much as the recording; on a limited disk, all of it up front.
    std::error_code sized;
    auto bytes = readableBytes ? *readableBytes : uint64_t(std::filesystem::file_size(source, sized));
    if (!Volume::reserve(sized ? 0 : bytes)) {
        error = ffmpegErrorText("writing the finished movie", AVERROR(ENOSPC));
        return false;
    }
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

bool MovieRemuxer::remuxInPlace(const std::filesystem::path& path, const std::vector<FragmentedMovieFile::TrackTiming>& timings, std::string& error,
    std::optional<uint64_t> readableBytes)
{
    // FFmpeg's notes on what a copy lacks (an audio frame size) would flood standard error in a
    // process that recovers movies without having made a writer; every failure reaches `error`.
    FFmpegLog::install();
    auto temporary = path.parent_path() / ("." + path.filename().string() + ".finishing");
    std::error_code ignored;
    if (!remux(path, temporary, timings, readableBytes, error)) {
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
