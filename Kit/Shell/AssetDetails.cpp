/*
 * Builds the one line shown under a library asset: line() joins the local date, a video's length
 * and the original file's size with " · ", leaving out parts that do not apply. The formatting
 * helpers only format their arguments; fileSize alone reads the disk.
 */
#include "Kit/Shell/AssetDetails.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Photos/OriginalFile.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace kit {

std::string AssetDetails::line(const Asset& asset)
{
    std::string text = date(asset.creationDate);
    if (asset.mediaType == AssetMediaType::video)
        text += " \u00B7 " + length(asset.durationSeconds);
    // The size is left out when the original does not resolve inside the library or its size
    // cannot be read.
    if (auto bytes = fileSize(asset))
        text += " \u00B7 " + size(*bytes);
    return text;
}

std::string AssetDetails::date(double secondsSince1970)
{
    std::time_t time = std::time_t(secondsSince1970);
    std::tm local {};
    localtime_r(&time, &local);
    char text[64];
    // %-d gives the day without a leading zero, a glibc extension to strftime.
    std::strftime(text, sizeof text, "%-d %B %Y, %H:%M", &local);
    return text;
}

std::string AssetDetails::length(double seconds)
{
    // NaN, infinite and negative lengths read as 0:00; 3723.4 s rounds to 3723 and prints
    // "1:02:03".
    long whole = std::isfinite(seconds) && seconds > 0 ? std::lround(seconds) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string AssetDetails::size(uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = { "KB", "MB", "GB", "TB" };
    // 999,960 bytes gives 999.96 KB, which steps up to 0.99996 and prints "1.0 MB"; past TB the
    // value keeps growing in TB.
    double value = double(bytes) / 1000;
    size_t unit = 0;
    // 999.95 KB would read 1000.0 KB: that is the next unit's 1.0.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::optional<uint64_t> AssetDetails::fileSize(const Asset& asset)
{
    auto path = OriginalFile::resolve(asset.libraryDirectory, asset.fileName);
    return path ? FileManager::fileSize(*path) : std::nullopt;
}

}
