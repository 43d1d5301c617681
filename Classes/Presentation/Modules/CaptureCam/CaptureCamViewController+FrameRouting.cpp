/*
 * Routes the camera and microphone buffers that the capture outputs deliver. Which camera is
 * full-screen and which is picture-in-picture follows pipDevicePosition(), read once per buffer.
 * PiP frames are only kept as the newest. Each full-screen frame is composed with the kept PiP
 * frame by the video mixer, wrapped with the full-screen frame's timestamp and handed to the
 * user's recorder and to the photo recorder while they record. Audio comes from the microphone
 * port on the PiP camera's side. Frames lost on the way are reported to the user's recorder with
 * the stage where they were lost.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageContext.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"

namespace {

// The mixer's pool keeps this many composed buffers ready: one being written, one being encoded,
// one spare.
constexpr int retainedBufferCountHint = 3;

// Lets callers treat an idle recorder like an absent one, so a single null test covers both.
std::shared_ptr<MovieRecorder> recordingOrNull(std::shared_ptr<MovieRecorder> recorder)
{
    return recorder && recorder->isRecording() ? recorder : nullptr;
}

// Landscape orientations turn the snapshot left or right; every other device orientation keeps it
// up.
kit::ImageOrientation snapshotOrientation(kit::DeviceOrientation orientation)
{
    switch (orientation) {
    case kit::DeviceOrientation::landscapeLeft:
        return kit::ImageOrientation::left;
    case kit::DeviceOrientation::landscapeRight:
        return kit::ImageOrientation::right;
    default:
        return kit::ImageOrientation::up;
    }
}

}

// Outputs that are neither video nor audio data outputs are ignored; the connection is not used.
void CaptureCamViewController::captureOutputDidOutputSampleBuffer(kit::CaptureOutput& output, const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, kit::CaptureConnection*)
{
    if (auto* videoOutput = dynamic_cast<kit::VideoDataOutput*>(&output))
        routeVideoBuffer(sampleBuffer, *videoOutput);
    else if (auto* audioOutput = dynamic_cast<kit::AudioDataOutput*>(&output))
        routeAudioBuffer(sampleBuffer, *audioOutput);
}

void CaptureCamViewController::routeVideoBuffer(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, const kit::VideoDataOutput& output)
{
    auto pipPosition = pipDevicePosition();
    // Roles are matched by address, so an output that is neither the back nor the front video
    // output is neither PiP nor full screen, and its buffer is passed over without any drop being
    // noted.
    bool fromBack = &output == m_backCameraVideoDataOutput.get();
    bool fromFront = &output == m_frontCameraVideoDataOutput.get();
    // Example: with the PiP on the back camera, back-camera frames are kept for the window and
    // front-camera frames fill the screen.
    bool isPiP = (pipPosition == kit::CaptureDevicePosition::back && fromBack) || (pipPosition == kit::CaptureDevicePosition::front && fromFront);
    bool isFullScreen = (pipPosition == kit::CaptureDevicePosition::back && fromFront) || (pipPosition == kit::CaptureDevicePosition::front && fromBack);

    if (isPiP) {
        // While rendering is off, the last kept PiP buffer stays in place; once rendering resumes
        // it is composed until a newer one arrives.
        if (m_renderingEnabled)
            m_currentPiPSampleBuffer = sampleBuffer;
    } else if (isFullScreen) {
        composeFullScreenFrame(sampleBuffer);
    }
}

void CaptureCamViewController::composeFullScreenFrame(const std::shared_ptr<kit::SampleBuffer>& fullScreenSampleBuffer)
{
    // A frame skipped here is still missing from the recording, so it is reported at the routing
    // stage.
    if (!m_renderingEnabled) {
        noteDroppedFrame(fullScreenSampleBuffer->presentationTimeStamp(), VideoFrameDropStage::routing);
        return;
    }
    auto fullScreenPixelBuffer = fullScreenSampleBuffer->imageBuffer();
    auto formatDescription = fullScreenSampleBuffer->formatDescription();
    auto pipPixelBuffer = m_currentPiPSampleBuffer ? m_currentPiPSampleBuffer->imageBuffer() : nullptr;
    // Full-screen frames arriving before any PiP frame has been kept are dropped, as are buffers
    // without image data or format.
    if (!fullScreenPixelBuffer || !formatDescription || !pipPixelBuffer) {
        noteDroppedFrame(fullScreenSampleBuffer->presentationTimeStamp(), VideoFrameDropStage::routing);
        return;
    }

    // The mixer is prepared once, with the format of the first full-screen frame that reaches this
    // point; later frames do not prepare it again.
    if (!m_videoMixer.isPrepared())
        m_videoMixer.prepare(formatDescription, retainedBufferCountHint);
    // The PiP rectangle is set for every frame, so a change in normalizedPipFrame() shows up in
    // the next composed frame.
    m_videoMixer.setPipFrame(normalizedPipFrame());

    auto mixedPixelBuffer = m_videoMixer.compose(fullScreenPixelBuffer, pipPixelBuffer);
    if (!mixedPixelBuffer) {
        kit::Console::print("Unable to combine video");
        noteDroppedFrame(fullScreenSampleBuffer->presentationTimeStamp(), VideoFrameDropStage::mixer);
        return;
    }

    // Read once: the main thread may swap in a new recorder while this frame is on its way. The
    // user's recording and a photo's moment of recording may run side by side; each gets the frame.
    auto recorder = recordingOrNull(movieRecorder());
    auto photoRecorder = recordingOrNull(m_photoRecorder.load());
    auto outputFormatDescription = m_videoMixer.outputFormatDescription();
    // Nothing is wrapped or grabbed while neither recorder runs, so thumbnail and photo requests
    // stay pending until a frame is composed during a recording.
    if (!recorder && !photoRecorder)
        return; // the composed buffer goes back to the mixer's pool
    // Only the user's recorder is told of a drop, here and in noteDroppedFrame.
    if (!outputFormatDescription) {
        if (recorder)
            recorder->noteDroppedVideoFrame(fullScreenSampleBuffer->presentationTimeStamp(), VideoFrameDropStage::mixer);
        return;
    }

    // The composed buffer carries the full-screen frame's presentation time, so the recorded video
    // keeps the camera's timing.
    auto composedSampleBuffer = wrapComposedFrame(mixedPixelBuffer, outputFormatDescription, fullScreenSampleBuffer->presentationTimeStamp());
    if (!composedSampleBuffer) {
        kit::Console::print("Error: Unable to create sample buffer from pixelbuffer");
        if (recorder)
            recorder->noteDroppedVideoFrame(fullScreenSampleBuffer->presentationTimeStamp(), VideoFrameDropStage::mixer);
        return;
    }
    // Grabbing comes before appending, and both use the same composed buffer the recorders
    // receive.
    grabRequestedFrames(composedSampleBuffer);
    if (recorder)
        recorder->appendVideo(composedSampleBuffer);
    if (photoRecorder)
        photoRecorder->appendVideo(composedSampleBuffer);
}

// The thumbnail first, then the photo: both from the frame about to be recorded.
void CaptureCamViewController::grabRequestedFrames(const std::shared_ptr<kit::SampleBuffer>& composedSampleBuffer)
{
    // exchange clears the request as it reads it, so one request is served by one frame only.
    if (m_wantVideoFrame.exchange(false)) {
        kit::Console::print("\nVIDEO FRAME\n");
        m_documentManager.saveThumbnail(makeSnapshotImage(composedSampleBuffer));
    }
    if (m_wantPhotoFrame.exchange(false)) {
        kit::Console::print("\nPHOTOOOO\n");
        auto image = makeSnapshotImage(composedSampleBuffer);
        // The photo is saved on the main queue. The weak reference lets the screen go away before
        // the block runs, and in that case the photo is not saved.
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<CaptureCamViewController>(shared_from_this()));
        kit::DispatchQueue::main()->async([weakSelf, image] {
            if (auto self = weakSelf.lock())
                self->savePhoto(image);
        });
    }
}

void CaptureCamViewController::routeAudioBuffer(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, const kit::AudioDataOutput& output)
{
    // Read once: a swap between two reads would match this buffer against neither port.
    auto pipPosition = pipDevicePosition();
    // The heard microphone is on the PiP camera's side: a back PiP uses the back microphone's
    // output and a front PiP the front one's. Without a PiP position, no audio is recorded.
    const kit::AudioDataOutput* heard = pipPosition == kit::CaptureDevicePosition::back
        ? m_backMicrophoneAudioDataOutput.get()
        : pipPosition == kit::CaptureDevicePosition::front ? m_frontMicrophoneAudioDataOutput.get()
                                                           : nullptr;
    if (&output != heard)
        return;
    // Each running recorder gets the same audio buffer, as on the video path.
    for (auto& recorder : { recordingOrNull(movieRecorder()), recordingOrNull(m_photoRecorder.load()) }) {
        if (recorder)
            recorder->appendAudio(sampleBuffer);
    }
}

// A full-screen frame the output dropped (routing was still busy, or the camera never made it) is
// a frame missing from the recording; a PiP frame is not: the window shows the newest one kept.
// The role is judged as for a delivered buffer, by the position current when the drop is handled.
void CaptureCamViewController::captureOutputDidDropSampleBuffer(kit::CaptureOutput& output, const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, kit::CaptureConnection*)
{
    auto pipPosition = pipDevicePosition();
    // The full-screen output is the one opposite the PiP position, as in routeVideoBuffer.
    const kit::CaptureOutput* fullScreen = pipPosition == kit::CaptureDevicePosition::back
        ? m_frontCameraVideoDataOutput.get()
        : pipPosition == kit::CaptureDevicePosition::front ? m_backCameraVideoDataOutput.get()
                                                           : nullptr;
    // A drop notice without a buffer gives no time, so it is not counted.
    if (&output == fullScreen && sampleBuffer)
        noteDroppedFrame(sampleBuffer->presentationTimeStamp(), VideoFrameDropStage::capture);
}

void CaptureCamViewController::noteDroppedFrame(kit::MediaTime presentationTime, VideoFrameDropStage stage)
{
    // Drops are counted only for the user's recording, and only while it records.
    if (auto recorder = movieRecorder(); recorder && recorder->isRecording())
        recorder->noteDroppedVideoFrame(presentationTime, stage);
}

std::shared_ptr<kit::SampleBuffer> CaptureCamViewController::wrapComposedFrame(const std::shared_ptr<kit::PixelBuffer>& pixelBuffer, const std::shared_ptr<const kit::FormatDescription>& formatDescription, kit::MediaTime presentationTime)
{
    kit::SampleTimingInfo timing;
    // Only the presentation time is known; the duration and decode time are left invalid.
    timing.duration = kit::MediaTime::invalid();
    timing.presentationTimeStamp = presentationTime;
    timing.decodeTimeStamp = kit::MediaTime::invalid();
    auto result = kit::SampleBuffer::createForImageBuffer(pixelBuffer, true, formatDescription, timing);
    if (result.status != kit::MediaStatus::success) {
        kit::Console::print("Error: Sample buffer creation failed (error code: " + std::to_string(static_cast<int>(result.status)) + ")");
        return nullptr;
    }
    return result.sampleBuffer;
}

std::shared_ptr<const kit::Image> CaptureCamViewController::makeSnapshotImage(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    auto pixelBuffer = sampleBuffer->imageBuffer();
    if (!pixelBuffer)
        return nullptr;
    auto bitmap = kit::ImageContext().createBitmap(*pixelBuffer);
    // The bitmap becomes an image at scale 1 before the orientation is applied.
    auto image = kit::Image::create(std::move(bitmap), 1);
    if (!image)
        return nullptr;
    // The orientation is the device's when the snapshot is made, not when the frame was captured.
    return image->withOrientation(snapshotOrientation(deviceOrientation()));
}
