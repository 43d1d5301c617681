#pragma once

#include "Kit/Capture/LiveDevice.hpp"
#include "Kit/Device/DeviceOrientation.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

class AudioSource;
struct DeviceProfile;

// The real inputs a person put in the phone's place (--back, --front, --microphone): a webcam,
// the X screen or a sound server's source, each checked once before anything starts, and the
// phone's profile made to follow them (their rate, zoom, no torch; one camera alone makes a
// single-camera phone). "simulated" keeps the built-in camera or microphone of that position.
//
// Made and installed on the main thread before the phone starts; the source factories it
// installs may run on any thread.
class LiveInputs {
public:
    struct Choice {
        std::optional<std::string> back;
        std::optional<std::string> front;
        std::optional<std::string> microphone;

        bool isEmpty() const { return !back && !front && !microphone; }
    };

    static constexpr const char* screenID = "screen";
    static constexpr const char* simulatedID = "simulated";
    static constexpr const char* defaultMicrophoneID = "default";
    // How the phone is held while it films the screen: the way the sensor sees a landscape
    // picture as it stands, so the movie plays upright at the screen's shape.
    static constexpr DeviceOrientation screenOrientation = DeviceOrientation::landscapeLeft;

    // Every webcam, screen and microphone found now, and a line for each kind that could not be
    // looked at (no X display, no sound server).
    struct Listing {
        std::vector<LiveDevice> devices;
        std::vector<std::string> problems;
    };
    static Listing list();
    // `program --list-devices`: one line a device, or how to run without one; the exit status.
    static int printList(const std::string& program);

    // Each chosen device found and opened once; else the line that names the one that failed.
    static std::variant<LiveInputs, std::string> open(const Choice& choice);

    bool usesScreen() const;
    // The phone as the chosen devices make it.
    void applyTo(DeviceProfile& profile) const;
    // The chosen devices become the cameras' and the microphone's sources, for devices found from
    // now on; uninstall() puts the built-in ones back.
    void install() const;
    static void uninstall();

private:
    struct Camera {
        std::string option; // "--back"
        LiveDevice device;
    };

    static std::variant<Camera, std::string> findCamera(const std::string& option, const std::string& id, const Listing& listing);
    static std::unique_ptr<AudioSource> makeMicrophone(const LiveDevice& device);
    static std::optional<std::string> tryOnce(const LiveDevice& device);

    Choice m_choice;
    std::optional<Camera> m_back;
    std::optional<Camera> m_front;
    std::optional<LiveDevice> m_microphone;
};

}
