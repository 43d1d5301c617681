/*
 * Finds the real inputs that can stand in for the phone's cameras and microphone, checks the ones
 * a person chose, and points the simulated phone at them. list gathers V4L2 webcams, the X screen
 * and the sound server's sources. open matches each chosen id against that listing, then starts
 * and stops each device once so that a busy one fails before the phone starts. After open, applyTo
 * rewrites the device profile and install replaces the CaptureDevice source factories, which
 * uninstall clears.
 */
#include "Kit/Shell/LiveInputs.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/DefaultSources.hpp"
#include "Kit/Capture/LiveAudioSource.hpp"
#include "Kit/Capture/LiveVideoSource.hpp"
#include "Kit/Capture/PulseAudio/PulseMicrophoneSource.hpp"
#include "Kit/Capture/V4L2/V4L2CameraSource.hpp"
#include "Kit/Capture/X11/X11ScreenSource.hpp"
#include "Kit/Device/DeviceProfile.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelFormat.hpp"

#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

// Real cameras zoom digitally up to this, or further where the device's own zoom goes further.
constexpr double digitalZoomLimit = 4;

// Empty when DISPLAY is unset, which list and findCamera take to mean there is no display to film.
std::string displayName()
{
    auto* display = std::getenv("DISPLAY");
    return display ? display : "";
}

constexpr std::string_view pulsePrefix = "pulse:";

// The sound server's name for the source: "pulse:NAME" names NAME; "pulse:default" the default.
std::string pulseSourceName(const std::string& id)
{
    // "pulse:NAME" loses its prefix, and an id without the prefix is used as it stands. "default"
    // either way becomes the empty name, which PulseMicrophoneSource is given for the server's
    // default source.
    auto name = id.starts_with(pulsePrefix) ? id.substr(pulsePrefix.size()) : id;
    return name == LiveInputs::defaultMicrophoneID ? std::string() : name;
}

// Any device not of the screen kind is opened as a V4L2 webcam by its id; tryOnce and install
// handle microphones apart.
std::unique_ptr<LiveVideoSource> makeLiveCamera(const LiveDevice& device, CameraPosition position)
{
    if (device.kind == LiveDevice::Kind::screen)
        return std::make_unique<X11ScreenSource>(displayName(), position);
    return std::make_unique<V4L2CameraSource>(device.id);
}

std::string padded(std::string text, size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

std::string listingLine(const LiveDevice& device)
{
    auto line = padded(device.id, 28) + "  " + padded(LiveDevice::kindName(device.kind), 10) + "  " + device.name;
    // The rate is rounded half up, so 29.97 fps shows as 30. Dimensions show only for a webcam
    // that reported a width.
    if (device.kind == LiveDevice::Kind::camera && device.width > 0)
        line += " (" + std::to_string(device.width) + " x " + std::to_string(device.height) + ", " + std::to_string(int(device.frameRate + 0.5)) + " fps)";
    return line;
}

}

LiveInputs::Listing LiveInputs::list()
{
    Listing listing;
    for (auto& camera : V4L2CameraSource::list())
        listing.devices.push_back(camera);
    std::string error;
    if (displayName().empty())
        listing.problems.push_back("no X display: DISPLAY is not set, so the screen cannot be filmed");
    else if (auto screen = X11ScreenSource::probe(displayName(), error))
        listing.devices.push_back(*screen);
    else
        listing.problems.push_back(error);
    // Cleared so that an X error is not reported again as a sound server's.
    error.clear();
    auto microphones = PulseMicrophoneSource::list(error);
    if (!error.empty())
        listing.problems.push_back(error);
    listing.devices.insert(listing.devices.end(), microphones.begin(), microphones.end());
    return listing;
}

int LiveInputs::printList(const std::string& program)
{
    auto listing = list();
    for (auto& device : listing.devices)
        Console::print(listingLine(device));
    for (auto& problem : listing.problems)
        Console::print(program + ": " + problem);
    // Finding any device means success, even when some kind of device printed a problem.
    if (!listing.devices.empty())
        return 0;
    Console::print(program + ": no webcam, screen or microphone found; run " + program + " without --back, --front and --microphone to film on the simulated phone");
    return 1;
}

std::variant<LiveInputs, std::string> LiveInputs::open(const Choice& choice)
{
    LiveInputs inputs;
    inputs.m_choice = choice;
    // With nothing chosen, no device is listed or opened, and applyTo and install change nothing.
    if (choice.isEmpty())
        return inputs;
    auto listing = list();
    for (auto [option, id, slot] : { std::tuple { "--back", &choice.back, &inputs.m_back }, std::tuple { "--front", &choice.front, &inputs.m_front } }) {
        if (!*id || **id == simulatedID)
            continue;
        auto found = findCamera(option, **id, listing);
        if (auto* error = std::get_if<std::string>(&found))
            return *error;
        *slot = std::get<Camera>(found);
    }
    // The same webcam or the screen named for both positions is refused.
    if (inputs.m_back && inputs.m_front && inputs.m_back->device.id == inputs.m_front->device.id)
        return std::string("--back and --front both name " + inputs.m_back->device.id + ": one device can be one camera");
    if (choice.microphone && *choice.microphone != simulatedID) {
        auto& id = *choice.microphone;
        // "default" is looked up as "pulse:default". It is accepted even when the listing lacks
        // it, with a description of its own; any other id must be listed.
        auto wanted = id == defaultMicrophoneID ? std::string("pulse:") + defaultMicrophoneID : id;
        auto match = std::find_if(listing.devices.begin(), listing.devices.end(), [&](auto& device) {
            return device.kind == LiveDevice::Kind::microphone && device.id == wanted;
        });
        if (match == listing.devices.end() && id != defaultMicrophoneID)
            return "--microphone " + id + ": no such microphone (see --list-devices)";
        inputs.m_microphone = match != listing.devices.end() ? *match : LiveDevice { wanted, LiveDevice::Kind::microphone, "the sound server's default source" };
        // Every id has been found before any device is opened, so a misspelt id fails without
        // touching hardware. The microphone is tried before the cameras.
        if (auto problem = tryOnce(*inputs.m_microphone))
            return "--microphone " + id + ": " + *problem;
    }
    for (auto* camera : { &inputs.m_back, &inputs.m_front }) {
        if (!*camera)
            continue;
        if (auto problem = tryOnce((*camera)->device))
            return (*camera)->option + " " + (*camera)->device.id + ": " + *problem;
    }
    return inputs;
}

std::variant<LiveInputs::Camera, std::string> LiveInputs::findCamera(const std::string& option, const std::string& id, const Listing& listing)
{
    if (id == screenID && displayName().empty())
        return option + " screen: no X display (DISPLAY is not set)";
    auto match = std::find_if(listing.devices.begin(), listing.devices.end(), [&](auto& device) {
        return device.kind != LiveDevice::Kind::microphone && device.id == id;
    });
    if (match == listing.devices.end()) {
        if (id == screenID) {
            // For an unlisted screen, the reason is the listing's first problem line mentioning
            // "display", such as the no-DISPLAY line, or a general line when none mentions it.
            auto problem = std::find_if(listing.problems.begin(), listing.problems.end(), [](auto& line) { return line.find("display") != std::string::npos; });
            return option + " screen: " + (problem != listing.problems.end() ? *problem : "the X display cannot be filmed");
        }
        return option + " " + id + ": no such camera (see --list-devices)";
    }
    return Camera { option, *match };
}

// Started and stopped once, as the session will: a missing, busy or unusable device says so here.
std::optional<std::string> LiveInputs::tryOnce(const LiveDevice& device)
{
    std::string error;
    if (device.kind == LiveDevice::Kind::microphone) {
        auto source = std::make_unique<PulseMicrophoneSource>(pulseSourceName(device.id));
        // The microphone is started with a callback that drops every chunk, then stopped at once.
        if (!source->start([](LiveAudioSource::Chunk) { }, error))
            return error;
        source->stop();
        return std::nullopt;
    }
    auto source = makeLiveCamera(device, CameraPosition::back);
    // Every camera is tried at the back position, at 1920×1080 BGRA and its own listed rate. A
    // failure that left no message still gets a line.
    if (!source->configure(1920, 1080, PixelFormat::bgra) || !source->start(device.frameRate, [](LiveVideoSource::Frame) { }, error))
        return error.empty() ? std::string("cannot deliver frames") : error;
    source->stop();
    return std::nullopt;
}

bool LiveInputs::usesScreen() const
{
    return (m_back && m_back->device.kind == LiveDevice::Kind::screen) || (m_front && m_front->device.kind == LiveDevice::Kind::screen);
}

void LiveInputs::applyTo(DeviceProfile& profile) const
{
    // One camera named alone: the phone has that camera only, and shows its single-camera alert.
    bool lone = m_choice.back.has_value() != m_choice.front.has_value();
    if (lone) {
        // Only the named position's cameras remain, and neither the phone nor any format claims
        // multi-camera support.
        auto kept = m_choice.back ? CameraPosition::back : CameraPosition::front;
        std::erase_if(profile.cameras, [&](auto& camera) { return camera.position != kept; });
        profile.multiCamSupported = false;
        for (auto& camera : profile.cameras) {
            for (auto& format : camera.formats)
                format.multiCamSupported = false;
        }
    }
    for (auto& camera : profile.cameras) {
        auto& chosen = camera.position == CameraPosition::back ? m_back : m_front;
        if (!chosen)
            continue;
        auto& device = chosen->device;
        camera.uniqueID = device.id;
        camera.localizedName = device.name;
        camera.hasTorch = false;
        // Zoom reaches at least the digital limit: a device reporting 1 gets 4, and one reporting
        // 10 keeps 10. Every format follows.
        camera.maxAvailableZoomFactor = std::max(device.maxZoomFactor, digitalZoomLimit);
        for (auto& format : camera.formats) {
            // Each format's rate is capped by the device's: 60 and 30 give 30. A device reporting
            // no rate leaves the format's rate as it is.
            format.maxFrameRate = device.frameRate > 0 ? std::min(format.maxFrameRate, device.frameRate) : format.maxFrameRate;
            format.videoMaxZoomFactor = camera.maxAvailableZoomFactor;
        }
    }
    if (m_microphone && profile.microphone) {
        profile.microphone->uniqueID = m_microphone->id;
        profile.microphone->localizedName = m_microphone->name;
    }
}

void LiveInputs::install() const
{
    if (m_back || m_front) {
        // The camera choices are copied into the factory, so it needs nothing of this object once
        // installed and can run on another thread later.
        auto back = m_back, front = m_front;
        CaptureDevice::setVideoSourceFactory([back, front](const CaptureDevice& camera) -> std::unique_ptr<VideoSource> {
            // A position without a chosen device, "simulated" included, still gets DefaultSources'
            // source.
            auto& chosen = camera.position() == CameraPosition::back ? back : front;
            return chosen ? makeLiveCamera(chosen->device, camera.position()) : DefaultSources::makeVideoSource(camera);
        });
    }
    if (m_microphone) {
        auto microphone = *m_microphone;
        // Every microphone request gets the chosen source, whatever position it asks for.
        CaptureDevice::setAudioSourceFactory([microphone](CaptureDevicePosition) { return makeMicrophone(microphone); });
    }
}

void LiveInputs::uninstall()
{
    CaptureDevice::setVideoSourceFactory({});
    CaptureDevice::setAudioSourceFactory({});
}

std::unique_ptr<AudioSource> LiveInputs::makeMicrophone(const LiveDevice& device)
{
    return std::make_unique<PulseMicrophoneSource>(pulseSourceName(device.id));
}

}
