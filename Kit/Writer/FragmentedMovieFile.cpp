#include "Kit/Writer/FragmentedMovieFile.hpp"

#include "Kit/Foundation/Volume.hpp"
#include "Kit/Writer/TrackStartBox.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace kit {

namespace {

// Fragments are cut only when the writer says (frag_custom): on the capture's time, so that what
// waited for its encoder is in the file as soon as it is encoded, whatever its own time. A fragment
// may begin between key frames (the samples before it are in the file already); each one stands
// alone (its data offsets count from its own moof), so a reader needs nothing written after it. A
// discontinuity at the first fragment makes its base decode time the packets' own time: without
// it every track would start at 0, and a movie left by a killed process would play its sound 45 ms
// late (the first frame's distance from the session start plus the priming).
constexpr const char* fragmentFlags = "frag_custom+empty_moov+default_base_moof+frag_discont";

// Makes the file and holds its flock before anything is in it, so that recovery in another
// process, which acts only on files it can lock, never takes a recording that is starting for a
// dead one. Recovery may lock the empty file in the moment between its making and our lock, and
// remove it as a leftover: then it is made again. -1, with the reason, when it cannot be made or
// locked; a recording is never written unguarded.
int createLocked(const std::filesystem::path& path, std::string& error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "making " + path.string() + ": " + std::strerror(errno);
            return -1;
        }
        // Recovery holds a lock only while it looks at a file or finishes one, so this waits briefly.
        if (::flock(fd, LOCK_EX) != 0) {
            error = "locking " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return -1;
        }
        struct stat locked { }, named { };
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    error = "making " + path.string() + ": it was removed each time it was made";
    return -1;
}

// A sample's entry in its fragment's index (size, duration, flags, offset), and the fragment
// boxes around it shared out: what the file holds beyond the samples themselves.
constexpr uint64_t fragmentIndexBytesPerSample = 32;
// The header: the file type and an empty movie box.
constexpr uint64_t headerBytes = 4096;

int32_t fixed(double value, int fractionBits)
{
    return int32_t(std::lround(value * double(1 << fractionBits)));
}

}

void FragmentedMovieFile::displayMatrix(const AffineTransform& transform, int32_t matrix[9])
{
    int32_t values[9] = { fixed(transform.a, 16), fixed(transform.b, 16), 0, fixed(transform.c, 16), fixed(transform.d, 16), 0,
        fixed(transform.tx, 16), fixed(transform.ty, 16), 1 << 30 };
    std::memcpy(matrix, values, sizeof values);
}

std::unique_ptr<FragmentedMovieFile> FragmentedMovieFile::create(const std::filesystem::path& path, const Tracks& tracks, std::string& error)
{
    AVFormatContext* format = nullptr;
    if (int result = avformat_alloc_output_context2(&format, nullptr, "mov", path.c_str()); result < 0) {
        error = ffmpegErrorText("making the movie", result);
        return nullptr;
    }
    std::unique_ptr<FragmentedMovieFile> file(new FragmentedMovieFile(format));
    file->m_timelineOffset = tracks.timelineOffset;
    if (tracks.video && !file->addStream(*tracks.video, file->m_videoStream, error))
        return nullptr;
    if (tracks.video && !tracks.videoTransform.isIdentity()) {
        auto* side = av_stream_new_side_data(format->streams[file->m_videoStream], AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        if (!side) {
            error = "out of memory";
            return nullptr;
        }
        displayMatrix(tracks.videoTransform, reinterpret_cast<int32_t*>(side));
    }
    if (tracks.audio && !file->addStream(*tracks.audio, file->m_audioStream, error))
        return nullptr;
    if (!Volume::reserve(headerBytes)) {
        error = ffmpegErrorText("writing the movie's header", AVERROR(ENOSPC));
        return nullptr;
    }
    file->m_lock = createLocked(path, error);
    if (file->m_lock < 0)
        return nullptr;
    if (int result = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE); result < 0) {
        error = ffmpegErrorText("opening " + path.string(), result);
        return nullptr;
    }
    file->m_open = true;
    // Our timestamps are never negative; the muxer must not move the first one to zero.
    format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", fragmentFlags, 0);
    int result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = ffmpegErrorText("writing the movie's header", result);
        return nullptr;
    }
    avio_flush(format->pb);
    if (format->pb->error < 0) {
        error = ffmpegErrorText("writing the movie's header", format->pb->error);
        return nullptr;
    }
    return file;
}

FragmentedMovieFile::FragmentedMovieFile(AVFormatContext* format)
    : m_format(format)
{
}

FragmentedMovieFile::~FragmentedMovieFile()
{
    if (m_open)
        avio_closep(&m_format->pb);
    avformat_free_context(m_format);
    if (m_lock >= 0)
        ::close(m_lock);
}

bool FragmentedMovieFile::addStream(const AVCodecContext& codec, int& index, std::string& error)
{
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream) {
        error = "out of memory";
        return false;
    }
    if (int result = avcodec_parameters_from_context(stream->codecpar, &codec); result < 0) {
        error = ffmpegErrorText("describing a track", result);
        return false;
    }
    stream->time_base = codec.time_base;
    index = stream->index;
    m_timings.emplace_back();
    m_muxedStreams.push_back(false);
    return true;
}

bool FragmentedMovieFile::write(AVPacket& packet, int streamIndex, AVRational timeBase, std::string& error)
{
    AVStream* stream = m_format->streams[streamIndex];
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    auto& timing = m_timings[size_t(streamIndex)];
    if (!timing.decodeTime)
        timing.decodeTime = packet.dts;
    timing.lastDuration = packet.duration;
    timing.timeBase = stream->time_base;
    int64_t offset = av_rescale_q(m_timelineOffset.num, AVRational { 1, m_timelineOffset.den }, stream->time_base);
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += offset;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts += offset;
    packet.stream_index = streamIndex;
    if (streamIndex != m_videoStream)
        return mux(packet, error);

    std::unique_ptr<AVPacket, PacketDeleter> newest(av_packet_clone(&packet));
    if (!newest) {
        error = "out of memory";
        return false;
    }
    auto held = std::exchange(m_heldVideoPacket, std::move(newest));
    if (!held)
        return true;
    if (held->dts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && packet.dts > held->dts)
        held->duration = packet.dts - held->dts;
    return mux(*held, error);
}

bool FragmentedMovieFile::mux(AVPacket& packet, std::string& error)
{
    int streamIndex = packet.stream_index;
    AVStream* stream = m_format->streams[streamIndex];
    bool first = !m_muxedStreams[size_t(streamIndex)];
    m_muxedStreams[size_t(streamIndex)] = true;
    int64_t offset = av_rescale_q(m_timelineOffset.num, AVRational { 1, m_timelineOffset.den }, stream->time_base);
    if (!m_fragmentStartMicros && packet.dts != AV_NOPTS_VALUE)
        m_fragmentStartMicros = av_rescale_q(packet.dts - offset, stream->time_base, AVRational { 1, 1'000'000 });
    // The sample, and the fragment's share of its index, on a disk that may be limited.
    if (!Volume::reserve(uint64_t(packet.size) + fragmentIndexBytesPerSample)) {
        error = ffmpegErrorText("writing the movie", AVERROR(ENOSPC));
        return false;
    }
    int result = av_write_frame(m_format, &packet);
    // The muxer holds the packet in the fragment it fills, so the box goes before that fragment.
    if (result >= 0 && first && !writeTrackStart(streamIndex, error))
        return false;
    // A cut fragment waits in the I/O buffer until flushed; between fragments this is cheap.
    return flushed(result, error);
}

bool FragmentedMovieFile::cutFragmentOlderThan(int64_t micros, std::string& error)
{
    if (!m_fragmentStartMicros || *m_fragmentStartMicros >= micros)
        return true;
    m_fragmentStartMicros.reset();
    return flushed(av_write_frame(m_format, nullptr), error); // the muxer's flush: the fragment, now
}

// Hands what the muxer wrote to the kernel; false with the reason when that, or the muxer's
// `result`, failed.
bool FragmentedMovieFile::flushed(int result, std::string& error)
{
    avio_flush(m_format->pb);
    if (result >= 0 && m_format->pb->error < 0)
        result = m_format->pb->error;
    if (result < 0) {
        error = ffmpegErrorText("writing the movie", result);
        return false;
    }
    return true;
}

bool FragmentedMovieFile::writeTrackStart(int streamIndex, std::string& error)
{
    const auto& timing = m_timings[size_t(streamIndex)];
    TrackStartBox box;
    box.trackID = uint32_t(streamIndex + 1); // the muxer numbers tracks in stream order
    box.timeBaseNumerator = timing.timeBase.num;
    box.timeBaseDenominator = timing.timeBase.den;
    box.firstDecodeTime = *timing.decodeTime;
    auto bytes = box.encoded();
    avio_write(m_format->pb, bytes.data(), int(bytes.size()));
    if (m_format->pb->error < 0) {
        error = ffmpegErrorText("writing the movie", m_format->pb->error);
        return false;
    }
    return true;
}

std::vector<FragmentedMovieFile::TrackTiming> FragmentedMovieFile::trackTimings() const
{
    return m_timings;
}

bool FragmentedMovieFile::finish(std::string& error)
{
    // The last picture has no successor: it keeps the expected duration the encoder gave it.
    if (auto held = std::move(m_heldVideoPacket); held && !mux(*held, error))
        return false;
    int result = av_write_trailer(m_format);
    avio_flush(m_format->pb);
    if (result >= 0 && m_format->pb->error < 0)
        result = m_format->pb->error;
    int closed = avio_closep(&m_format->pb);
    m_open = false;
    // The lock stays until the file goes: the finished movie replaces it while this is still held.
    if (result >= 0)
        result = closed;
    if (result < 0) {
        error = ffmpegErrorText("finishing the movie", result);
        return false;
    }
    return true;
}

}
