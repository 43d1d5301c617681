/*
 * Resolves an asset name to a file by probing each known scale suffix with each allowed extension,
 * then picks the smallest found scale at or above the display's. scaleOfFileName reads the same
 * "@Nx" suffix back from a path. Only existence is checked here, not whether the file decodes.
 */
#include "Kit/Imaging/ImageAssetLocator.hpp"

#include "Kit/Foundation/FileManager.hpp"

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr std::array<std::string_view, 3> knownExtensions { ".png", ".jpg", ".jpeg" };
constexpr std::array<int, 3> knownScales { 1, 2, 3 };

bool isKnownExtension(std::string_view extension)
{
    for (auto known : knownExtensions) {
        if (known == extension)
            return true;
    }
    return false;
}

}

double ImageAssetLocator::scaleOfFileName(const std::filesystem::path& path)
{
    std::string stem = path.stem().string();
    auto at = stem.rfind('@');
    // Needs an '@', at least one character after it and a final 'x'. For "a@2x", at is 1 and the
    // size 4 is not below 4, so parsing goes on; any other shape means scale 1.
    if (at == std::string::npos || stem.size() < at + 3 || stem.back() != 'x')
        return 1;
    int scale = 0;
    const char* first = stem.data() + at + 1;
    const char* last = stem.data() + stem.size() - 1;
    // Parses the text between '@' and the final 'x'. A non-number, trailing text as in "@2ax", an
    // overflow or a zero gives 1.
    auto [end, error] = std::from_chars(first, last, scale);
    if (error != std::errc() || end != last || scale < 1)
        return 1;
    return scale;
}

std::optional<ImageAssetLocator::Match> ImageAssetLocator::bestFile(const std::filesystem::path& folder, std::string_view name, double displayScale)
{
    std::string base(name);
    std::vector<std::string_view> extensions(knownExtensions.begin(), knownExtensions.end());
    std::string givenExtension = std::filesystem::path(base).extension().string();
    if (isKnownExtension(givenExtension)) {
        base.resize(base.size() - givenExtension.size());
        extensions = { givenExtension };
    }
    if (base.empty())
        return std::nullopt;

    std::vector<Match> found;
    for (int scale : knownScales) {
        std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
        for (auto extension : extensions) {
            auto path = folder / (base + suffix + std::string(extension));
            if (FileManager::fileExists(path) && !FileManager::isDirectory(path)) {
                found.push_back({ path, double(scale) });
                // At each scale the first existing extension wins, so .png is taken before .jpg
                // and .jpeg.
                break;
            }
        }
    }
    if (found.empty())
        return std::nullopt;
    // `found` is in ascending scale: the first at or above the display scale, else the last.
    for (const auto& match : found) {
        if (match.scale >= displayScale)
            return match;
    }
    return found.back();
}

}
