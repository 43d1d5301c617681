/*
 * Builds the built-in phone, reads a profile file through FileManager and the JSON reader, finds a
 * profile path among the program's arguments, and looks up a camera by position. The two load
 * overloads differ only in where the failure text goes: the path-only one prints it to the
 * console, and the other hands it back in `problem`.
 */
#include "Kit/Device/DeviceProfile.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"

namespace kit {

namespace {

const std::vector<FourCharCode> phonePixelFormats {
    fourCharCode("420v"), fourCharCode("420f"), fourCharCode("BGRA"), fourCharCode("&BGA"), fourCharCode("-BGA"),
};

CameraProfile wideAngleCamera(CameraPosition position, std::string name, double formatMaxZoom, double maxZoom, bool torch)
{
    CameraProfile camera;
    camera.position = position;
    camera.deviceType = "builtInWideAngleCamera";
    camera.uniqueID = position == CameraPosition::back ? "kit.camera.back.wide" : "kit.camera.front.wide";
    camera.localizedName = std::move(name);
    // One format per camera, in CameraFormatProfile's field order: the shared pixel formats, width
    // 1920, height 1080, 30 fps, the given format zoom limit, and multi-camera support on.
    camera.formats = { { phonePixelFormats, 1920, 1080, 30, formatMaxZoom, true } };
    camera.maxAvailableZoomFactor = maxZoom;
    camera.hasTorch = torch;
    return camera;
}

}

DeviceProfile DeviceProfile::defaultProfile()
{
    DeviceProfile profile;
    profile.name = "Kit Phone";
    // The format allows far more zoom than the device lets the application use, as on a phone:
    // the application zooms up to maxAvailableZoomFactor.
    profile.cameras = {
        wideAngleCamera(CameraPosition::back, "Back Camera", 123.75, 16, true),
        wideAngleCamera(CameraPosition::front, "Front Camera", 4, 4, false),
    };
    profile.microphone = MicrophoneProfile {
        "builtInMicrophone",
        "kit.microphone",
        "Built-in Microphone",
        { { CameraPosition::back, "Back" }, { CameraPosition::front, "Front" } },
    };
    profile.multiCamSupported = true;
    profile.screen = { { 390, 844 }, 3, { 47, 0, 34, 0 }, 0.5 };
    return profile;
}

std::optional<DeviceProfile> DeviceProfile::load(const std::filesystem::path& path)
{
    std::string problem;
    auto profile = load(path, problem);
    if (!profile)
        Console::print("DeviceProfile: unable to load " + path.string() + " (" + problem + ")");
    return profile;
}

std::optional<DeviceProfile> DeviceProfile::load(const std::filesystem::path& path, std::string& problem)
{
    auto text = FileManager::contentsOfFile(path, &problem);
    if (!text)
        return std::nullopt;
    return fromJSON(*text, problem);
}

std::optional<std::filesystem::path> DeviceProfile::pathFromCommandLine(int argc, const char* const* argv)
{
    constexpr std::string_view option = "--device-profile";
    // A null argv or a null entry reads as empty rather than being dereferenced; index 0, the
    // program name, is skipped.
    for (int i = 1; argv && i < argc; ++i) {
        std::string_view argument = argv[i] ? argv[i] : "";
        // In the two-word form a missing or empty next argument is not taken as a path, and the
        // loop goes on to later arguments.
        if (argument == option && i + 1 < argc && argv[i + 1] && *argv[i + 1])
            return argv[i + 1];
        // The option is 16 characters, so `--device-profile=a.json` (23 characters, '=' at index
        // 16) gives `a.json`, while a bare `--device-profile=` gives nothing.
        if (argument.starts_with(option) && argument.size() > option.size() + 1 && argument[option.size()] == '=')
            return std::filesystem::path(argument.substr(option.size() + 1));
    }
    return std::nullopt;
}

const CameraProfile* DeviceProfile::camera(CameraPosition position) const
{
    // The returned pointer points into `cameras` and stays valid only while this profile is
    // neither changed nor destroyed.
    for (auto& candidate : cameras) {
        if (candidate.position == position)
            return &candidate;
    }
    return nullptr;
}

}
