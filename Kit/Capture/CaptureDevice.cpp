/*
 * Finds the phone's cameras and microphone in its current profile and hands out one CaptureDevice
 * per unique ID through a process-wide registry, then implements the device's locked settings. The
 * registry holds weak pointers, so a device lives only while some caller holds it; a profile
 * change or a new source factory empties the registry, so later lookups build fresh devices while
 * earlier holders keep theirs. Each device copies the source factories into its description when
 * it is built. Every setter takes m_mutex, needs a positive configuration-lock count, and on
 * refusal prints one console line and returns false; frame durations and zoom are kept within the
 * active format.
 */
#include "Kit/Capture/CaptureDevice.hpp"

#include "Kit/Capture/DefaultSources.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Console.hpp"

#include <map>

namespace kit {

namespace {

// The devices handed out, by unique ID, for the phone profile they were made from: a reset phone
// has new devices.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<const DeviceProfile> profile;
    // Weak, so the registry never keeps a device alive by itself; an expired entry is replaced on
    // the next lookup.
    std::map<std::string, std::weak_ptr<CaptureDevice>> devices;
    CaptureDevice::SourceFactory sourceFactory;
    CaptureDevice::AudioSourceFactory audioSourceFactory;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

std::shared_ptr<CaptureDevice> deviceFor(CaptureDevice::Description description)
{
    auto& shared = registry();
    auto profile = Phone::shared().profile();
    std::lock_guard lock(shared.mutex);
    // Profiles are compared by pointer: a phone that hands out a new profile object drops every
    // device made from the old one.
    if (shared.profile != profile) {
        shared.profile = profile;
        shared.devices.clear();
    }
    // operator[] inserts an empty weak pointer on a miss, and it is overwritten below.
    if (auto existing = shared.devices[description.uniqueID].lock())
        return existing;
    // Factories are captured now; changing them later affects only devices built after the
    // registry is cleared.
    description.sourceFactory = shared.sourceFactory ? shared.sourceFactory : DefaultSources::makeVideoSource;
    description.audioSourceFactory = shared.audioSourceFactory ? shared.audioSourceFactory : DefaultSources::makeAudioSource;
    auto device = std::make_shared<CaptureDevice>(description);
    shared.devices[description.uniqueID] = device;
    return device;
}

CaptureDevice::Description describeCamera(const CameraProfile& camera, CaptureDeviceType type)
{
    CaptureDevice::Description description { camera.uniqueID, camera.localizedName, type, camera.position, MediaType::video, camera.formats, {}, camera.maxAvailableZoomFactor, camera.hasTorch, {}, {} };
    return description;
}

PrivacyService privacyServiceFor(MediaType mediaType)
{
    return mediaType == MediaType::video ? PrivacyService::camera : PrivacyService::microphone;
}

}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(CaptureDeviceType deviceType, MediaType mediaType, CaptureDevicePosition position)
{
    auto profile = Phone::shared().profile();
    if (mediaType == MediaType::audio) {
        // Only the built-in microphone with no position describes the microphone; any other type
        // or position finds no audio device.
        if (deviceType != CaptureDeviceType::builtInMicrophone || position != CaptureDevicePosition::unspecified)
            return nullptr;
        return defaultDevice(MediaType::audio);
    }
    for (auto& camera : profile->cameras) {
        // The first camera in profile order with that position and a type name that maps to
        // deviceType wins; a name that maps to no type never matches.
        if (camera.position == position && captureDeviceTypeFromName(camera.deviceType) == deviceType)
            return deviceFor(describeCamera(camera, deviceType));
    }
    return nullptr;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(MediaType mediaType)
{
    auto profile = Phone::shared().profile();
    if (mediaType == MediaType::video) {
        // The first back camera whose type name is recognized; unrecognized names are skipped
        // rather than ending the search.
        for (auto& camera : profile->cameras) {
            if (camera.position == CaptureDevicePosition::back) {
                if (auto type = captureDeviceTypeFromName(camera.deviceType))
                    return deviceFor(describeCamera(camera, *type));
            }
        }
        return nullptr;
    }
    if (!profile->microphone)
        return nullptr;
    auto& microphone = *profile->microphone;
    // The microphone is described with a maximum zoom of 1, no torch and no formats; its ports
    // come from the profile.
    return deviceFor({ microphone.uniqueID, microphone.localizedName, CaptureDeviceType::builtInMicrophone, CaptureDevicePosition::unspecified, MediaType::audio, {}, microphone.ports, 1, false, {}, {} });
}

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType mediaType)
{
    return Phone::shared().privacyStore()->authorizationStatus(privacyServiceFor(mediaType));
}

void CaptureDevice::requestAccess(MediaType mediaType, std::function<void(bool granted)> completion)
{
    Phone::shared().privacyStore()->requestAccess(privacyServiceFor(mediaType), std::move(completion));
}

void CaptureDevice::setVideoSourceFactory(SourceFactory factory)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.sourceFactory = std::move(factory);
    shared.devices.clear();
}

std::unique_ptr<VideoSource> CaptureDevice::makeVideoSource() const
{
    return m_description.mediaType == MediaType::video && m_description.sourceFactory ? m_description.sourceFactory(*this) : nullptr;
}

void CaptureDevice::setAudioSourceFactory(AudioSourceFactory factory)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.audioSourceFactory = std::move(factory);
    shared.devices.clear();
}

std::unique_ptr<AudioSource> CaptureDevice::makeAudioSource(CaptureDevicePosition portPosition) const
{
    return m_description.mediaType == MediaType::audio && m_description.audioSourceFactory ? m_description.audioSourceFactory(portPosition) : nullptr;
}

CaptureDevice::CaptureDevice(Description description)
    : m_description(std::move(description))
    , m_systemPressureState(std::make_shared<Observable<SystemPressureState>>(Phone::shared().systemPressure()))
{
    // The constructor starts on the first format with both frame durations at its shortest, so the
    // device runs at that format's highest rate: a 30 fps format gives MediaTime::make(1000,
    // 30000), one thirtieth of a second, as both minimum and maximum. With no formats, the active
    // format and durations stay default-constructed.
    for (auto& format : m_description.formats)
        m_formats.emplace_back(format);
    if (!m_formats.empty()) {
        m_activeFormat = m_formats.front();
        m_activeVideoMinFrameDuration = m_activeFormat.minFrameDuration();
        m_activeVideoMaxFrameDuration = m_activeFormat.minFrameDuration();
    }
    // The observer holds the observable, not the device, so the device can still go away.
    m_pressureSubscription = Phone::shared().events().systemPressureChanged.subscribe([observable = m_systemPressureState](const SystemPressureState& state) {
        observable->set(state);
    });
}

CaptureDevice::~CaptureDevice() = default;

bool CaptureDevice::isTakenByAnotherClient() const
{
    // Only a camera can be held elsewhere; the microphone is never reported as taken.
    return m_description.mediaType == MediaType::video && !Phone::shared().isCameraAvailable(m_description.position);
}

bool CaptureDevice::lockForConfiguration(CaptureError* error)
{
    if (isTakenByAnotherClient()) {
        if (error)
            *error = { CaptureError::deviceInUseByAnotherApplication, "Cannot lock " + m_description.localizedName + ": in use by another application" };
        return false;
    }
    std::lock_guard lock(m_mutex);
    // The lock is counted: each successful call needs its own unlockForConfiguration, and setters
    // work while the count is above zero.
    ++m_lockCount;
    return true;
}

void CaptureDevice::unlockForConfiguration()
{
    std::lock_guard lock(m_mutex);
    // Unlocking at zero stays at zero, so an unmatched unlock cannot leave the count negative.
    if (m_lockCount > 0)
        --m_lockCount;
}

bool CaptureDevice::requireLock(const char* setter) const
{
    // Reads m_lockCount without locking because every caller already holds m_mutex.
    if (m_lockCount > 0)
        return true;
    Console::print(std::string("CaptureDevice ") + setter + ": lockForConfiguration was not called");
    return false;
}

CaptureDeviceFormat CaptureDevice::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_activeFormat;
}

bool CaptureDevice::setActiveFormat(const CaptureDeviceFormat& format)
{
    std::lock_guard lock(m_mutex);
    if (!requireLock("setActiveFormat"))
        return false;
    // Only a format equal to one of the device's own is accepted; equality compares the whole
    // profile.
    if (std::find(m_formats.begin(), m_formats.end(), format) == m_formats.end()) {
        Console::print("CaptureDevice setActiveFormat: not one of the device's formats");
        return false;
    }
    m_activeFormat = format;
    // A new format resets both frame durations to its fastest rate, dropping any range set for the
    // old one.
    m_activeVideoMinFrameDuration = m_activeVideoMaxFrameDuration = format.minFrameDuration();
    // Zoom is clamped to the new format: at zoom 5, switching to a format whose maximum is 3
    // leaves zoom at 3.
    m_videoZoomFactor = std::min(m_videoZoomFactor, format.videoMaxZoomFactor());
    return true;
}

double CaptureDevice::videoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    return m_videoZoomFactor;
}

double CaptureDevice::maxAvailableVideoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    // The lower of the device's and the active format's limit: a device maximum of 10 with a
    // format maximum of 6 gives 6.
    return std::min(m_description.maxZoomFactor, m_activeFormat.videoMaxZoomFactor());
}

bool CaptureDevice::setVideoZoomFactor(double factor)
{
    // Read before taking m_mutex, because maxAvailableVideoZoomFactor locks the same non-recursive
    // mutex itself and would deadlock if called while it is held.
    double maximum = maxAvailableVideoZoomFactor();
    std::lock_guard lock(m_mutex);
    if (!requireLock("setVideoZoomFactor"))
        return false;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(factor >= minAvailableVideoZoomFactor() && factor <= maximum)) {
        Console::print("CaptureDevice setVideoZoomFactor: " + std::to_string(factor) + " is outside [1, " + std::to_string(maximum) + "]");
        return false;
    }
    m_videoZoomFactor = factor;
    return true;
}

bool CaptureDevice::isTorchAvailable() const
{
    // A torch exists on the device but is unusable while another application holds the camera.
    return m_description.hasTorch && !isTakenByAnotherClient();
}

CaptureTorchMode CaptureDevice::torchMode() const
{
    std::lock_guard lock(m_mutex);
    return m_torchMode;
}

bool CaptureDevice::setTorchMode(CaptureTorchMode mode)
{
    std::lock_guard lock(m_mutex);
    if (!requireLock("setTorchMode"))
        return false;
    // Without a torch only off is accepted.
    if (!isTorchModeSupported(mode)) {
        Console::print("CaptureDevice setTorchMode: the device has no torch");
        return false;
    }
    m_torchMode = mode;
    // On means full level, 1; any other mode sets the level to 0.
    m_torchLevel = mode == CaptureTorchMode::on ? maxAvailableTorchLevel : 0;
    return true;
}

bool CaptureDevice::setTorchModeOnWithLevel(float level, CaptureError* error)
{
    std::lock_guard lock(m_mutex);
    if (!requireLock("setTorchModeOnWithLevel"))
        return false;
    // The level must lie in (0, 1]; 0 and NaN both fail the test. A refusal for a missing lock
    // returns false without filling in the error.
    if (!m_description.hasTorch || !(level > 0 && level <= maxAvailableTorchLevel)) {
        if (error)
            *error = { -11800, m_description.hasTorch ? "The torch level must be above 0 and at most 1" : "The device has no torch" };
        return false;
    }
    m_torchMode = CaptureTorchMode::on;
    m_torchLevel = level;
    return true;
}

float CaptureDevice::torchLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_torchLevel;
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_activeVideoMinFrameDuration;
}

MediaTime CaptureDevice::activeVideoMaxFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_activeVideoMaxFrameDuration;
}

bool CaptureDevice::setActiveVideoMinFrameDuration(MediaTime duration)
{
    std::lock_guard lock(m_mutex);
    if (!requireLock("setActiveVideoMinFrameDuration"))
        return false;
    // An invalid duration means the active format's own shortest duration, and the maximum is left
    // as it was.
    if (!duration.isValid()) {
        m_activeVideoMinFrameDuration = m_activeFormat.minFrameDuration(); // the format's default
        return true;
    }
    if (duration < m_activeFormat.minFrameDuration()) {
        Console::print("CaptureDevice setActiveVideoMinFrameDuration: faster than the active format allows");
        return false;
    }
    m_activeVideoMinFrameDuration = duration;
    // The maximum is raised to stay at least the minimum: with both at 1/30 s, a minimum of 1/15 s
    // moves the maximum to 1/15 s.
    if (m_activeVideoMaxFrameDuration < duration)
        m_activeVideoMaxFrameDuration = duration;
    return true;
}

bool CaptureDevice::setActiveVideoMaxFrameDuration(MediaTime duration)
{
    std::lock_guard lock(m_mutex);
    if (!requireLock("setActiveVideoMaxFrameDuration"))
        return false;
    if (!duration.isValid()) {
        // An invalid duration means the maximum matches the current minimum, giving a single fixed
        // rate.
        m_activeVideoMaxFrameDuration = m_activeVideoMinFrameDuration;
        return true;
    }
    if (duration < m_activeVideoMinFrameDuration) {
        Console::print("CaptureDevice setActiveVideoMaxFrameDuration: shorter than the minimum frame duration");
        return false;
    }
    m_activeVideoMaxFrameDuration = duration;
    return true;
}

}
