#pragma once

#include "Kit/Capture/AudioSource.hpp"
#include "Kit/Capture/CaptureDeviceFormat.hpp"
#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/CaptureDeviceType.hpp"
#include "Kit/Capture/CaptureError.hpp"
#include "Kit/Capture/CaptureTorchMode.hpp"
#include "Kit/Capture/VideoSource.hpp"
#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/MicrophoneProfile.hpp"
#include "Kit/Device/SystemPressureState.hpp"
#include "Kit/Foundation/Observable.hpp"
#include "Kit/Media/FormatDescription.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {


// A camera or the microphone of the phone. The same device is one object for as long as anyone
// holds it, as on the platform, so its zoom, torch and lock are shared by everyone who finds it.
//
// Changing a setting needs the configuration lock (lockForConfiguration); a setter called without
// it, or with a value outside the device's range, changes nothing and prints one console line,
// where the platform would raise an exception.
//
// Thread-safe: the screen sets zoom and torch on the main thread while the capture engine reads
// the frame duration on its own.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    using SourceFactory = std::function<std::unique_ptr<VideoSource>(const CaptureDevice&)>;
    using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>(CaptureDevicePosition portPosition)>;

    // The first device of that type and position offering the media type; nothing when the phone
    // has none.
    static std::shared_ptr<CaptureDevice> defaultDevice(CaptureDeviceType deviceType, MediaType mediaType, CaptureDevicePosition position);
    // The default device for a media type: the back camera for video, the microphone for audio.
    static std::shared_ptr<CaptureDevice> defaultDevice(MediaType mediaType);

    // The user's permission for the camera (video) or the microphone (audio).
    static AuthorizationStatus authorizationStatus(MediaType mediaType);
    // Asks for it the first time (the system prompt); completes on a background queue.
    static void requestAccess(MediaType mediaType, std::function<void(bool granted)> completion);

    // Where a camera's pictures come from: the synthetic sensor unless the host or a test plays
    // something else (a movie file). Applies to devices found from now on.
    static void setVideoSourceFactory(SourceFactory factory);
    std::unique_ptr<VideoSource> makeVideoSource() const;
    // Where a microphone port's sound comes from: a tone per port unless the host or a test plays
    // something else. Applies to devices found from now on; nothing for a camera.
    static void setAudioSourceFactory(AudioSourceFactory factory);
    std::unique_ptr<AudioSource> makeAudioSource(CaptureDevicePosition portPosition) const;

    const std::string& uniqueID() const { return m_description.uniqueID; }
    const std::string& localizedName() const { return m_description.localizedName; }
    CaptureDeviceType deviceType() const { return m_description.deviceType; }
    CaptureDevicePosition position() const { return m_description.position; }
    bool hasMediaType(MediaType mediaType) const { return mediaType == m_description.mediaType; }
    MediaType mediaType() const { return m_description.mediaType; }
    // The microphone's ports, one per direction it can listen in; empty for a camera.
    const std::vector<MicrophoneProfile::Port>& microphonePorts() const { return m_description.microphonePorts; }

    // Refused (with the reason) while another application holds the camera.
    bool lockForConfiguration(CaptureError* error = nullptr);
    void unlockForConfiguration();

    const std::vector<CaptureDeviceFormat>& formats() const { return m_formats; }
    CaptureDeviceFormat activeFormat() const;
    bool setActiveFormat(const CaptureDeviceFormat& format);

    double videoZoomFactor() const;
    bool setVideoZoomFactor(double factor);
    double minAvailableVideoZoomFactor() const { return 1; }
    // What the device allows now: never above the active format's maximum.
    double maxAvailableVideoZoomFactor() const;

    bool hasTorch() const { return m_description.hasTorch; }
    bool isTorchAvailable() const;
    bool isTorchModeSupported(CaptureTorchMode mode) const { return m_description.hasTorch || mode == CaptureTorchMode::off; }
    CaptureTorchMode torchMode() const;
    bool setTorchMode(CaptureTorchMode mode);
    // The torch on at `level` (0 < level <= 1).
    bool setTorchModeOnWithLevel(float level, CaptureError* error = nullptr);
    float torchLevel() const;
    static constexpr float maxAvailableTorchLevel = 1.0f;

    // The frame rate range the camera runs at: it delivers one frame per minimum duration.
    MediaTime activeVideoMinFrameDuration() const;
    bool setActiveVideoMinFrameDuration(MediaTime duration);
    MediaTime activeVideoMaxFrameDuration() const;
    bool setActiveVideoMaxFrameDuration(MediaTime duration);

    // Key-value observable, updated when the phone's pressure changes.
    Observable<SystemPressureState>& systemPressureState() { return *m_systemPressureState; }

    // What the phone's profile says of a device. Made by defaultDevice(); public for make_shared.
    struct Description {
        std::string uniqueID;
        std::string localizedName;
        CaptureDeviceType deviceType;
        CaptureDevicePosition position;
        MediaType mediaType;
        std::vector<CameraFormatProfile> formats;
        std::vector<MicrophoneProfile::Port> microphonePorts; // the microphone's
        double maxZoomFactor { 1 };
        bool hasTorch { false };
        SourceFactory sourceFactory;
        AudioSourceFactory audioSourceFactory;
    };
    explicit CaptureDevice(Description description);
    ~CaptureDevice();

private:
    bool requireLock(const char* setter) const; // caller holds m_mutex
    bool isTakenByAnotherClient() const;

    const Description m_description;
    std::vector<CaptureDeviceFormat> m_formats;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    int m_lockCount { 0 };
    CaptureDeviceFormat m_activeFormat;
    double m_videoZoomFactor { 1 };
    CaptureTorchMode m_torchMode { CaptureTorchMode::off };
    float m_torchLevel { 0 };
    MediaTime m_activeVideoMinFrameDuration;
    MediaTime m_activeVideoMaxFrameDuration;

    // Shared with the phone's observer, which may still be running on another thread as the device goes.
    std::shared_ptr<Observable<SystemPressureState>> m_systemPressureState;
    std::shared_ptr<ObservationToken> m_pressureSubscription;
};

}
