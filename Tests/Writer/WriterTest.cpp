/*
 * Builds and drives movie recordings for the writer tests. makeRecording wires a QuickTime movie
 * writer to a video input and, when audio settings are given, an audio input. record starts
 * writing and the session, then hands off to appendFrames, which feeds synthetic quadrant frames
 * and matching tone buffers at 30 fps. The order is makeRecording, then record, then any further
 * appendFrames calls with the same start.
 */
#include "Tests/Writer/WriterTest.hpp"

#include "Kit/Foundation/URL.hpp"
#include "Kit/Media/SampleBuffer.hpp"

namespace kit::testing {

std::filesystem::path WriterTest::moviePath(const std::string& name)
{
    // The same name always maps to the same path, so two recordings with one name in a test share
    // a file.
    auto folder = sandboxRoot() / "tmp";
    std::filesystem::create_directories(folder);
    return folder / (name + ".MOV");
}

Recording WriterTest::makeRecording(const std::string& name, OutputSettings video, std::optional<OutputSettings> audio, AffineTransform transform, bool realTime)
{
    Recording recording;
    recording.path = moviePath(name);
    recording.writer = AssetWriter::create(URL::fileURL(recording.path), AssetWriter::FileType::quickTimeMovie);
    recording.video = AssetWriterInput::create(MediaType::video, std::move(video));
    recording.video->setExpectsMediaDataInRealTime(realTime);
    recording.video->setTransform(transform);
    recording.writer->add(recording.video);
    if (audio) {
        recording.audio = AssetWriterInput::create(MediaType::audio, std::move(*audio));
        // The audio input takes the same real-time flag as the video input, so both inputs pace
        // alike.
        recording.audio->setExpectsMediaDataInRealTime(realTime);
        recording.writer->add(recording.audio);
    }
    return recording;
}

bool WriterTest::record(Recording& recording, MediaTime start, int frames, const Quadrants& colours)
{
    if (!recording.writer->startWriting()) {
        ADD_FAILURE() << "startWriting: " << recording.writer->error().value_or("");
        return false;
    }
    // The session begins at `start`, and appendFrames stamps frame 0 at `start` too, so the first
    // sample lands exactly on the session start.
    recording.writer->startSessionAtSourceTime(start);
    return appendFrames(recording, start, 0, frames, colours);
}

bool WriterTest::appendFrames(Recording& recording, MediaTime start, int first, int last, const Quadrants& colours)
{
    // The frame size is read back from the video settings; `at` throws if the width or height key
    // is absent.
    auto width = int(std::get<int64_t>(recording.video->outputSettings().at(SettingKey::videoWidth).value));
    auto height = int(std::get<int64_t>(recording.video->outputSettings().at(SettingKey::videoHeight).value));
    for (int i = first; i < last; ++i) {
        // For example, with start 1 s and i 15, the frame is stamped 1.5 s; 1470 samples at 44100
        // Hz is exactly 1/30 s, so audio buffers tile without gaps.
        MediaTime time = start + MediaTime::make(i, 30);
        if (!appendWhenReady(*recording.video, quadrantFrame(width, height, colours, time))) {
            ADD_FAILURE() << "video frame " << i << " refused";
            return false;
        }
        if (recording.audio && !appendWhenReady(*recording.audio, toneBuffer(44100, 2, 1470, time))) {
            ADD_FAILURE() << "audio for frame " << i << " refused";
            return false;
        }
    }
    return true;
}

}
