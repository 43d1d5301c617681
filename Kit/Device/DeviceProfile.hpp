#pragma once

#include "Kit/Device/CameraProfile.hpp"
#include "Kit/Device/MicrophoneProfile.hpp"
#include "Kit/Device/ScreenProfile.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The hardware of the simulated phone: its cameras, its microphone (none on a phone without one),
// whether two cameras can run at once, whether it runs applications in the background
// (multitasking), and its screen. defaultProfile() is the phone Duvik was designed for; another is
// read from a JSON file (the format toJSON() writes, every field required except
// "multitaskingSupported", which phones have had for long enough that a file without it means true). A file that cannot be read, is not JSON, or misses or mistypes a field gives no
// profile and one console line naming the file and the field. A plain value.
struct DeviceProfile {
    std::string name;
    std::vector<CameraProfile> cameras;
    std::optional<MicrophoneProfile> microphone;
    bool multiCamSupported { false };
    bool multitaskingSupported { true };
    ScreenProfile screen;

    // A portrait phone: back and front wide-angle cameras at 1920 × 1080 (1080 × 1920 in
    // portrait), 30 fps, '420v', '420f', 'BGRA', '&BGA' and '-BGA'; the back one with a torch and
    // zoom up to 16, the front one up to 4; a microphone with back and front ports; two cameras at
    // once; multitasking; a 390 × 844 point screen at scale 3 with insets 47 top and 34 bottom, brightness 0.5.
    static DeviceProfile defaultProfile();

    static std::optional<DeviceProfile> load(const std::filesystem::path& path);
    // The same without the console line: what is wrong is left in `problem` (for a program that
    // refuses the file in a line of its own).
    static std::optional<DeviceProfile> load(const std::filesystem::path& path, std::string& problem);
    // The file named by "--device-profile PATH" (or "--device-profile=PATH"), if given.
    static std::optional<std::filesystem::path> pathFromCommandLine(int argc, const char* const* argv);
    // `source` names the text in the console line (a path, or "inline" for a test's text).
    static std::optional<DeviceProfile> fromJSON(std::string_view text, std::string_view source);
    static std::optional<DeviceProfile> fromJSON(std::string_view text, std::string& problem);
    std::string toJSON() const;

    // The first camera at that position, if any.
    const CameraProfile* camera(CameraPosition position) const;

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

}
