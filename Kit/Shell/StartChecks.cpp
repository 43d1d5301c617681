/*
 * Checks the command line's arguments before the run. Each check returns one line naming the
 * option and what is wrong, or nothing when the argument is fine. movie and deviceProfile only
 * read their files; home prepares the folder, so it goes last.
 */
#include "Kit/Shell/StartChecks.hpp"

#include "Kit/Capture/MovieFileDecoder.hpp"
#include "Kit/Foundation/WritableFolder.hpp"

#include <system_error>

namespace kit {

std::optional<std::string> StartChecks::movie(const std::filesystem::path& movie)
{
    // The error_code overload never throws, so a missing or unreadable path is simply not a
    // regular file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(movie, error))
        return "--camera: no movie file " + movie.string();
    std::string problem;
    if (!MovieFileDecoder::open(movie, problem))
        return "--camera " + movie.string() + ": not a movie (" + problem + ")";
    return std::nullopt;
}

std::variant<DeviceProfile, std::string> StartChecks::deviceProfile(const std::optional<std::filesystem::path>& path)
{
    if (!path)
        return DeviceProfile::defaultProfile();
    std::string problem;
    auto profile = DeviceProfile::load(*path, problem);
    if (!profile)
        return "--device-profile " + path->string() + ": not a device profile (" + problem + ")";
    return *profile;
}

std::optional<std::string> StartChecks::home(const std::filesystem::path& root, bool fromOption)
{
    auto problem = WritableFolder::prepare(root);
    if (!problem)
        return std::nullopt;
    return (fromOption ? "--home " : "the home ") + root.string() + ": " + *problem;
}

}
