// The asset writer's work on its own threads: encoding, writing the file, finishing it.
#include "Kit/Writer/AssetWriter.hpp"

#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AudioEncoder.hpp"
#include "Kit/Writer/FragmentedMovieFile.hpp"
#include "Kit/Writer/MovieRemuxer.hpp"
#include "Kit/Writer/VideoEncoder.hpp"

#include <filesystem>

namespace kit {

namespace {

// How much of the capture a fragment holds before it is cut: what a killed recording loses of
// what reached the file. A picture that waits for its encoder longer than that is in a fragment
// of its own as soon as it is encoded.
constexpr int64_t fragmentMicros = 200'000;

}

void AssetWriter::encodeVideo(PixelBuffer& pixelBuffer, int64_t time)
{
    if (!isWriting())
        return;
    PacketList packets;
    std::string error;
    if (!m_videoEncoder->encode(pixelBuffer, time, packets, error)) {
        fail(error);
        return;
    }
    if (!packets.empty())
        m_writerQueue->async([self = shared_from_this(), packets] { self->writePackets(packets, true); });
}

void AssetWriter::flushVideo()
{
    if (!m_videoEncoder || !isWriting())
        return;
    PacketList packets;
    std::string error;
    if (!m_videoEncoder->flush(packets, error)) {
        fail(error);
        return;
    }
    if (!packets.empty())
        m_writerQueue->async([self = shared_from_this(), packets] { self->writePackets(packets, true); });
}

void AssetWriter::encodeAudio(const SampleBuffer& sampleBuffer, int64_t position)
{
    if (!isWriting())
        return;
    PacketList packets;
    std::string error;
    if (!m_audioEncoder->encode(sampleBuffer.audioSamples().data(), sampleBuffer.numSamples(), position, packets, error)) {
        fail(error);
        return;
    }
    writePackets(packets, false);
}

void AssetWriter::writePackets(const PacketList& packets, bool video)
{
    if (!m_file || !isWriting())
        return;
    int stream = video ? m_file->videoStreamIndex() : m_file->audioStreamIndex();
    AVRational timeBase = video ? VideoEncoder::timeBase : m_audioTimeBase;
    std::string error;
    for (auto& packet : packets) {
        if (!m_file->write(*packet, stream, timeBase, error)
            || !m_file->cutFragmentOlderThan(m_newestCaptureMicros.load(std::memory_order_relaxed) - fragmentMicros, error)) {
            fail(error);
            // Closing keeps every whole fragment already written readable.
            m_file.reset();
            return;
        }
    }
}

void AssetWriter::finishFile()
{
    if (m_audioEncoder && isWriting()) {
        PacketList packets;
        std::string error;
        if (m_audioEncoder->flush(packets, error))
            writePackets(packets, false);
        else
            fail(error);
    }
    if (!m_file || !isWriting()) {
        m_file.reset();
        return;
    }
    std::string error;
    auto timings = m_file->trackTimings();
    bool finished = m_file->finish(error) && MovieRemuxer::remuxInPlace(m_outputURL.path(), timings, error);
    m_file.reset();
    if (!finished) {
        fail(error);
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_status == AssetWriterStatus::writing)
        m_status = AssetWriterStatus::completed;
}

void AssetWriter::discardFile()
{
    m_file.reset();
    if (m_madeFile) {
        std::error_code ignored;
        std::filesystem::remove(m_outputURL.path(), ignored);
    }
}

}
