#include "Kit/Capture/CaptureEngine.hpp"

#include "Kit/Capture/AudioDataOutput.hpp"
#include "Kit/Capture/AudioSource.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Capture/FrameOrienter.hpp"
#include "Kit/Capture/LiveCameraStream.hpp"
#include "Kit/Capture/LiveMicrophoneStream.hpp"
#include "Kit/Capture/VideoDataOutput.hpp"
#include "Kit/Capture/VideoSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"

#include <atomic>
#include <map>

namespace kit {

namespace {

constexpr int audioChunkSamples = 1024;

MediaTime mediaTime(Clock::TimePoint time)
{
    return MediaTime::make(time.time_since_epoch().count(), 1'000'000'000);
}

bool hasAccess(PrivacyService service)
{
    return Phone::shared().privacyStore()->hasAccess(service);
}

std::shared_ptr<CaptureDevice> deviceOf(const CaptureConnection& connection)
{
    auto input = std::dynamic_pointer_cast<CaptureDeviceInput>(connection.inputPorts().front()->input());
    return input ? input->device() : nullptr;
}

struct CameraStream {
    std::shared_ptr<CaptureDevice> device;
    std::unique_ptr<VideoSource> source;
    std::vector<std::shared_ptr<CaptureConnection>> connections;
    std::map<std::pair<int, bool>, FrameOrienter> orienters;
    int width = 0, height = 0;
    FourCharCode format = 0;
    bool configured = false;
    int64_t frameIndex = 0;
    Clock::TimePoint due;
    std::shared_ptr<LiveCameraStream> live; // a camera that delivers on its own
};

struct MicrophoneStream {
    std::shared_ptr<CaptureConnection> connection;
    std::unique_ptr<AudioSource> source;
    int64_t chunkIndex = 0;
    int64_t firstSample = 0; // the start, in samples since the Kit clock's epoch
    Clock::TimePoint due;     // when the next chunk is due
    std::shared_ptr<LiveMicrophoneStream> live; // a microphone that delivers on its own
};


double frameRateOf(const CaptureDevice& device)
{
    auto duration = device.activeVideoMinFrameDuration();
    return duration.isValid() && duration.seconds() > 0 ? 1 / duration.seconds() : 30;
}

// The format a camera's frames are made in: what its data output asks for, else plain BGRA.
FourCharCode requestedFormat(const CameraStream& stream)
{
    for (auto& connection : stream.connections) {
        if (auto output = std::dynamic_pointer_cast<VideoDataOutput>(connection->output()))
            return output->deliveredPixelFormat();
    }
    return PixelFormat::bgra;
}

}

// Everything one start() streams, shared with the queue's tasks so that a stop() can leave them
// to find out on their own that they are finished.
struct CaptureEngine::Streams : std::enable_shared_from_this<CaptureEngine::Streams> {
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<Clock> clock = Clock::current();
    // When the session asked for the streams, on its own thread: the queue may begin them later.
    Clock::TimePoint requested = clock->now();
    std::atomic<bool> stopped { false };
    std::vector<std::unique_ptr<CameraStream>> cameras;
    std::vector<std::unique_ptr<MicrophoneStream>> microphones;

    void begin()
    {
        // A manual clock stands still while the sensors settle, so there it is left out: a
        // test's frames come when it moves the clock, none is missed.
        bool settled = false;
        for (auto& camera : cameras) {
            if (!camera->live && !clock->isManual())
                settled = warmUp(*camera) || settled;
        }
        // The streams start when the session asked for them, however late this queue got to
        // them, or once the sensors have settled.
        auto now = settled ? clock->now() : requested;
        for (auto& camera : cameras) {
            camera->due = now;
            if (camera->live)
                camera->live->start(frameRateOf(*camera->device));
            else
                scheduleCamera(*camera);
        }
        for (auto& microphone : microphones) {
            microphone->firstSample = AudioSource::samplesIn(now.time_since_epoch());
            if (microphone->live)
                microphone->live->start();
            else
                scheduleMicrophone(*microphone, now);
        }
    }

    // A sensor's first picture costs far more than the next ones (its still parts are painted at
    // the size and turn asked for), and two of them made back to back would put the streams a
    // dozen frames behind before they begin. So each is made and set aside before any stream's
    // clock starts, as a sensor settles before its first frame: a start-up is not a lost frame.
    bool warmUp(CameraStream& stream)
    {
        if (!mayDeliver(stream) || !configure(stream))
            return false;
        FrameTransform made;
        makeFrame(stream, 0, made);
        return true;
    }

    // Frame `index` from the stream's source, drawn turned as the data output wants it if the
    // source can (`made` says how it came out); null when the source has no buffer left.
    std::shared_ptr<PixelBuffer> makeFrame(CameraStream& stream, int64_t index, FrameTransform& made)
    {
        made = wantedTransform(stream);
        auto frame = made.isIdentity() ? nullptr : stream.source->makeTurnedFrame(index, made);
        if (!frame) {
            made = {};
            frame = stream.source->makeFrame(index);
        }
        return frame;
    }

    void scheduleCamera(CameraStream& stream)
    {
        auto delay = std::max(Clock::Duration::zero(), stream.due - clock->now());
        queue->asyncAfter(delay, [self = shared_from_this(), &stream] {
            if (self->stopped)
                return;
            self->deliverFrame(stream);
            self->advance(stream);
            self->scheduleCamera(stream);
        });
    }

    // The next frame's time. A sensor that fell behind on the real clock (a busy machine) skips
    // the frames it missed instead of making them all at once (its data outputs report them as
    // dropped, so a recording knows what it lost); a manual clock that jumps gets
    // every frame, one after the other, as a test expects.
    void advance(CameraStream& stream)
    {
        auto duration = stream.device->activeVideoMinFrameDuration();
        auto step = Clock::seconds(duration.isValid() ? duration.seconds() : 1.0 / 30);
        stream.due += step;
        if (clock->isManual())
            return;
        auto now = clock->now();
        while (stream.due + step <= now) {
            reportDroppedFrame(stream);
            stream.due += step;
            ++stream.frameIndex;
        }
    }

    // The data outputs hear of a frame that was due and never made, as of one they dropped.
    void reportDroppedFrame(const CameraStream& stream)
    {
        reportDroppedFrameAt(stream, mediaTime(stream.due));
    }

    static void reportDroppedFrameAt(const CameraStream& stream, MediaTime time)
    {
        SampleTimingInfo timing;
        timing.presentationTimeStamp = time;
        auto sample = SampleBuffer::createForDroppedFrame(timing);
        for (auto& connection : stream.connections) {
            if (!connection->isActive())
                continue;
            if (auto output = std::dynamic_pointer_cast<VideoDataOutput>(connection->output()))
                output->deliverDrop(sample, connection);
        }
    }

    void scheduleMicrophone(MicrophoneStream& stream, Clock::TimePoint due)
    {
        stream.due = due;
        auto delay = std::max(Clock::Duration::zero(), due - clock->now());
        queue->asyncAfter(delay, [self = shared_from_this(), &stream] {
            if (self->stopped)
                return;
            self->deliverSound(stream);
            // Sound is never skipped: a microphone that fell behind on the real clock (a busy
            // machine, a slow camera frame before it on this queue) hands out everything it owes
            // at once, so its lag never grows. A manual clock that jumps gets each chunk at its
            // own time, between the frames, as a test expects.
            if (!self->clock->isManual()) {
                while (stream.due <= self->clock->now())
                    self->deliverSound(stream);
            }
            self->scheduleMicrophone(stream, stream.due);
        });
    }

    // On stopping: the sound that was due before the stop is delivered, not left behind, and the
    // frames that were due and not made yet (a camera behind on a busy machine) are reported
    // dropped, so that a recording's count of frames reaches the stop as its sound does.
    void settleDueWork()
    {
        auto now = clock->now();
        for (auto& microphone : microphones) {
            if (microphone->live) {
                microphone->live->stop();
                continue;
            }
            while (microphone->due <= now)
                deliverSound(*microphone);
        }
        for (auto& camera : cameras) {
            if (camera->live) {
                camera->live->stop();
                continue;
            }
            auto duration = camera->device->activeVideoMinFrameDuration();
            auto step = Clock::seconds(duration.isValid() ? duration.seconds() : 1.0 / 30);
            for (; camera->due <= now; camera->due += step)
                reportDroppedFrame(*camera);
        }
    }

    bool configure(CameraStream& stream)
    {
        auto format = stream.device->activeFormat();
        auto pixelFormat = requestedFormat(stream);
        if (stream.configured && stream.width == format.width() && stream.height == format.height() && stream.format == pixelFormat)
            return true;
        stream.width = format.width(), stream.height = format.height(), stream.format = pixelFormat;
        VideoSource& source = stream.live ? stream.live->source() : *stream.source;
        stream.configured = source.configure(stream.width, stream.height, pixelFormat);
        return stream.configured;
    }

    static bool mayDeliver(CameraStream& stream)
    {
        return hasAccess(PrivacyService::camera) && Phone::shared().isCameraAvailable(stream.device->position());
    }

    void deliverFrame(CameraStream& stream)
    {
        int64_t index = stream.frameIndex++;
        if (!mayDeliver(stream) || !configure(stream))
            return;
        FrameTransform made;
        auto frame = makeFrame(stream, index, made);
        if (!frame) {
            reportDroppedFrame(stream); // out of buffers: the consumers hold them all
            return;
        }
        SampleTimingInfo timing;
        timing.presentationTimeStamp = mediaTime(stream.due);
        fanOut(stream, frame, timing, made);
    }

    // The turn of the first active data output, else of the first active preview.
    static FrameTransform wantedTransform(const CameraStream& stream)
    {
        const CaptureConnection* preview = nullptr;
        for (auto& connection : stream.connections) {
            if (!connection->isActive())
                continue;
            if (connection->output())
                return connection->frameTransform();
            if (!preview && connection->videoPreviewLayer())
                preview = connection.get();
        }
        return preview ? preview->frameTransform() : FrameTransform {};
    }

    // What to do to a frame already made as `made` for it to be as `wanted`: a turn and a flip
    // from the sensor's picture, the flip last. A flip undone turns the other way.
    static FrameTransform relativeTransform(FrameTransform made, FrameTransform wanted)
    {
        int turns = made.mirrored ? made.quarterTurns - wanted.quarterTurns : wanted.quarterTurns - made.quarterTurns;
        return { ((turns % 4) + 4) % 4, made.mirrored != wanted.mirrored };
    }

    // Turns and mirrors the frame once per distinct transform and hands it to each connection's
    // data output; then each preview layer gets the turn already made for an output, or the
    // sensor's frame to turn itself when it is drawn.
    // `frame` is the sensor's picture already turned as `made` says.
    void fanOut(CameraStream& stream, const std::shared_ptr<PixelBuffer>& frame, const SampleTimingInfo& timing, FrameTransform made = {})
    {
        std::map<std::pair<int, bool>, std::shared_ptr<SampleBuffer>> turned;
        for (auto& connection : stream.connections) {
            auto output = std::dynamic_pointer_cast<VideoDataOutput>(connection->output());
            if (!output || !connection->isActive())
                continue;
            auto wanted = connection->frameTransform();
            auto transform = relativeTransform(made, wanted);
            auto& sample = turned[keyOf(wanted)];
            if (!sample) {
                auto buffer = transform.isIdentity() ? frame : stream.orienters[keyOf(transform)].apply(*frame, transform);
                if (buffer)
                    sample = SampleBuffer::createForImageBuffer(buffer, true, FormatDescription::createForImageBuffer(*buffer), timing).sampleBuffer;
            }
            if (sample)
                output->deliverFrame(sample, connection);
            else // no buffer left to turn it into: lost for this connection, and said so
                output->deliverDrop(SampleBuffer::createForDroppedFrame(timing), connection);
        }
        for (auto& connection : stream.connections) {
            auto layer = connection->videoPreviewLayer();
            if (!layer || !connection->isActive())
                continue;
            auto wanted = connection->frameTransform();
            if (auto done = turned.find(keyOf(wanted)); done != turned.end() && done->second)
                layer->enqueueFrame(done->second->imageBuffer());
            else
                layer->enqueueFrame(frame, relativeTransform(made, wanted));
        }
    }

    static std::pair<int, bool> keyOf(FrameTransform transform) { return { ((transform.quarterTurns % 4) + 4) % 4, transform.mirrored }; }

    // One chunk, the one due next; moves the stream on to the following one.
    void deliverSound(MicrophoneStream& stream)
    {
        int64_t first = stream.chunkIndex++ * audioChunkSamples;
        stream.due += Clock::seconds(double(audioChunkSamples) / AudioSource::sampleRate);
        if (!hasAccess(PrivacyService::microphone) || !stream.connection->isActive())
            return;
        auto samples = stream.source->makeSamples(first, audioChunkSamples);
        handOutSound(stream, std::move(samples), MediaTime::make(stream.firstSample + first, AudioSource::sampleRate));
    }

    static void handOutSound(MicrophoneStream& stream, std::vector<int16_t> samples, MediaTime time)
    {
        if (!hasAccess(PrivacyService::microphone) || !stream.connection->isActive())
            return;
        auto sample = SampleBuffer::createForAudio(FormatDescription::createAudio(AudioSource::sampleRate, 1), std::move(samples), time).sampleBuffer;
        if (auto output = std::dynamic_pointer_cast<AudioDataOutput>(stream.connection->output()); output && sample)
            output->deliver(sample, stream.connection);
    }

    void makeLive(CameraStream& stream)
    {
        auto* live = dynamic_cast<LiveVideoSource*>(stream.source.get());
        if (!live)
            return;
        std::unique_ptr<LiveVideoSource> source(static_cast<LiveVideoSource*>(stream.source.release()));
        LiveCameraStream::Delivery delivery;
        delivery.frame = [this, &stream](std::shared_ptr<PixelBuffer> frame, MediaTime time) {
            SampleTimingInfo timing;
            timing.presentationTimeStamp = time;
            fanOut(stream, frame, timing);
        };
        delivery.dropped = [this, &stream](MediaTime time) { reportDroppedFrameAt(stream, time); };
        delivery.ready = [this, &stream] { return mayDeliver(stream) && configure(stream); };
        delivery.zoomFactor = [&stream] { return stream.device->videoZoomFactor(); };
        stream.live = std::make_shared<LiveCameraStream>(queue, clock, std::move(source), std::move(delivery));
        stream.source = nullptr;
    }

    void makeLive(MicrophoneStream& stream)
    {
        if (!dynamic_cast<LiveAudioSource*>(stream.source.get()))
            return;
        std::unique_ptr<LiveAudioSource> source(static_cast<LiveAudioSource*>(stream.source.release()));
        stream.source = nullptr;
        auto delivery = [&stream](std::vector<int16_t> samples, MediaTime time) { handOutSound(stream, std::move(samples), time); };
        stream.live = std::make_shared<LiveMicrophoneStream>(queue, clock, std::move(source), std::move(delivery));
    }
};

CaptureEngine::CaptureEngine()
    : m_queue(DispatchQueue::create("capture engine"))
{
}

CaptureEngine::~CaptureEngine()
{
    stop();
}

void CaptureEngine::start(std::vector<std::shared_ptr<CaptureConnection>> connections)
{
    stop();
    auto streams = std::make_shared<Streams>();
    streams->queue = m_queue;
    std::map<CaptureDevice*, CameraStream*> cameras;
    for (auto& connection : connections) {
        auto device = deviceOf(*connection);
        if (!device)
            continue;
        if (connection->mediaType() == MediaType::audio) {
            auto microphone = std::make_unique<MicrophoneStream>();
            microphone->connection = connection;
            microphone->source = device->makeAudioSource(connection->inputPorts().front()->sourceDevicePosition());
            if (!microphone->source)
                continue;
            streams->makeLive(*microphone);
            streams->microphones.push_back(std::move(microphone));
            continue;
        }
        auto& stream = cameras[device.get()];
        if (!stream) {
            auto camera = std::make_unique<CameraStream>();
            camera->device = device;
            camera->source = device->makeVideoSource();
            if (!camera->source)
                continue;
            streams->makeLive(*camera);
            stream = camera.get();
            streams->cameras.push_back(std::move(camera));
        }
        stream->connections.push_back(connection);
    }
    {
        std::lock_guard lock(m_mutex);
        m_streams = streams;
    }
    m_queue->async([streams] { streams->begin(); });
}

void CaptureEngine::stop()
{
    std::shared_ptr<Streams> streams;
    {
        std::lock_guard lock(m_mutex);
        streams = std::move(m_streams);
    }
    if (!streams)
        return;
    // A delivery under way finishes before stop() returns; later ones see `stopped`. What was
    // due by now is settled first: it was captured before the stop.
    auto finish = [streams] {
        if (!streams->stopped)
            streams->settleDueWork();
        streams->stopped = true;
    };
    if (m_queue->isCurrent())
        finish();
    else
        m_queue->sync(finish);
}

bool CaptureEngine::waitUntilIdle(std::chrono::milliseconds timeout)
{
    return m_queue->waitUntilIdle(timeout);
}

}
