#pragma once

#include "Kit/Device/DeviceProfile.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace kit {

// What a program was handed on its command line, checked at the door, before anything starts or is
// written: a bad argument is one line naming it and what is wrong (the program puts its name in
// front and exits 2), never a run that fails at every step. Checks that create nothing come
// first; the home is checked last, since checking it makes it.
//
// Reentrant: plain functions of their arguments (and of the files they name).
class StartChecks {
public:
    // `--camera MOVIE`: a file whose content FFmpeg reads as a movie with a picture in it.
    static std::optional<std::string> movie(const std::filesystem::path& movie);
    // `--device-profile FILE`, or the default phone without one.
    static std::variant<DeviceProfile, std::string> deviceProfile(const std::optional<std::filesystem::path>& path);
    // The sandbox root, named as the person gave it: "--home DIR" when `fromOption`, else the place
    // DUVIK_HOME or the default chose. Made if missing; refused, and left missing, when it cannot
    // be made or written.
    static std::optional<std::string> home(const std::filesystem::path& root, bool fromOption);
};

}
