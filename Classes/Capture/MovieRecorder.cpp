#include "Classes/Capture/MovieRecorder.hpp"

#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/UUID.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"

MovieRecorder::MovieRecorder(kit::OutputSettings audioSettings, kit::OutputSettings videoSettings, kit::AffineTransform videoTransform)
    : m_videoTransform(videoTransform)
    , m_videoSettings(std::move(videoSettings))
    , m_audioSettings(std::move(audioSettings))
{
}

kit::URL MovieRecorder::makeOutputURL()
{
    return kit::URL::fileURL(kit::Sandbox::temporaryDirectory() / (kit::UUID().uuidString() + ".MOV"));
}

void MovieRecorder::beginRecording()
{
    auto writer = kit::AssetWriter::create(makeOutputURL(), kit::AssetWriter::FileType::quickTimeMovie);
    if (!writer)
        return;
    auto audioInput = kit::AssetWriterInput::create(kit::MediaType::audio, m_audioSettings);
    auto videoInput = kit::AssetWriterInput::create(kit::MediaType::video, m_videoSettings);
    if (!audioInput || !videoInput)
        return;
    audioInput->setExpectsMediaDataInRealTime(true);
    writer->add(audioInput);
    videoInput->setExpectsMediaDataInRealTime(true);
    videoInput->setTransform(m_videoTransform);
    writer->add(videoInput);

    std::lock_guard lock(m_mutex);
    m_assetWriter = std::move(writer);
    m_assetWriterAudioInput = std::move(audioInput);
    m_assetWriterVideoInput = std::move(videoInput);
    m_isRecording.store(true, std::memory_order_release);
}

void MovieRecorder::appendVideo(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_assetWriter || !sampleBuffer)
        return;
    switch (m_assetWriter->status()) {
    case kit::AssetWriterStatus::unknown:
        // The first frame only fixes where the movie's timeline starts.
        if (m_assetWriter->startWriting())
            m_assetWriter->startSessionAtSourceTime(sampleBuffer->presentationTimeStamp());
        break;
    case kit::AssetWriterStatus::writing:
        if (m_assetWriterVideoInput && m_assetWriterVideoInput->isReadyForMoreMediaData())
            m_assetWriterVideoInput->append(sampleBuffer);
        break;
    default:
        break;
    }
}

void MovieRecorder::appendAudio(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_assetWriter || !sampleBuffer)
        return;
    if (m_assetWriter->status() == kit::AssetWriterStatus::writing && m_assetWriterAudioInput && m_assetWriterAudioInput->isReadyForMoreMediaData())
        m_assetWriterAudioInput->append(sampleBuffer);
}

void MovieRecorder::finishRecording(Completion completion)
{
    std::shared_ptr<kit::AssetWriter> writer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_assetWriter)
            return;
        m_isRecording.store(false, std::memory_order_release);
        writer = std::move(m_assetWriter);
    }
    auto url = writer->outputURL();
    if (writer->status() == kit::AssetWriterStatus::unknown) {
        // No frame started the writer: there is no movie to finish, only a file to clean up.
        writer->cancelWriting();
        if (completion)
            completion(url);
        return;
    }
    writer->finishWriting([url, completion = std::move(completion)] {
        if (completion)
            completion(url);
    });
}

bool MovieRecorder::waitUntilWritten(std::chrono::milliseconds timeout)
{
    std::shared_ptr<kit::AssetWriterInput> inputs[2];
    {
        std::lock_guard lock(m_mutex);
        inputs[0] = m_assetWriterVideoInput;
        inputs[1] = m_assetWriterAudioInput;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (auto& input : inputs)
        if (input && !input->waitUntilDrained(deadline))
            return false;
    return true;
}
