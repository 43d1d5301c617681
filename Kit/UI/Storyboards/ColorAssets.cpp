/*
 * Reads one named colour from the bundle's colour file on each call. The name is checked, a file
 * over 1 MiB is refused, and the rest is parsed as JSON. The name's entry becomes a Color whose
 * red, green and blue are scaled to 0–1. Every failure except an unknown name prints one console
 * line.
 */
#include "Kit/UI/Storyboards/ColorAssets.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/UI/Storyboards/AssetName.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace kit {

namespace {

constexpr uint64_t maximumFileBytes = 1u << 20;

// Gives the fallback when the key is absent, and nothing when the value is present but not a
// number or lies outside 0 to maximum; the negated comparison also rejects NaN.
std::optional<double> component(const nlohmann::json& value, const char* key, double maximum, std::optional<double> fallback)
{
    auto found = value.find(key);
    if (found == value.end())
        return fallback;
    if (!found->is_number())
        return std::nullopt;
    double number = found->get<double>();
    if (!(number >= 0 && number <= maximum))
        return std::nullopt;
    return number;
}

}

std::optional<Color> ColorAssets::named(std::string_view name, const Bundle& bundle)
{
    std::string text(name);
    if (!AssetName::isSafe(name)) {
        Console::print("Colour name is not a plain name: '" + text + "'");
        return std::nullopt;
    }
    auto path = bundle.resourceDirectory() / fileName;
    std::string error;
    auto size = FileManager::fileSize(path);
    // A size that cannot be read does not stop the call; reading the file below then reports the
    // problem.
    if (size && *size > maximumFileBytes) {
        Console::print("Could not read colour assets: " + path.string() + " is too large");
        return std::nullopt;
    }
    auto contents = FileManager::contentsOfFile(path, &error);
    if (!contents) {
        Console::print("Could not read colour assets: " + error);
        return std::nullopt;
    }
    // Parsed without exceptions: a corrupt file is a discarded value.
    nlohmann::json colors = nlohmann::json::parse(*contents, nullptr, false);
    // A discarded parse result is not an object, so this one check covers both invalid JSON and
    // valid JSON of another shape.
    if (!colors.is_object()) {
        Console::print("Could not read colour assets: " + path.string() + " is not a JSON object");
        return std::nullopt;
    }
    auto entry = colors.find(text);
    if (entry == colors.end())
        return std::nullopt;
    // An entry that is not an object leaves all four components empty and so reaches the message
    // below.
    auto red = entry->is_object() ? component(*entry, "red", 255, std::nullopt) : std::nullopt;
    auto green = entry->is_object() ? component(*entry, "green", 255, std::nullopt) : std::nullopt;
    auto blue = entry->is_object() ? component(*entry, "blue", 255, std::nullopt) : std::nullopt;
    auto alpha = entry->is_object() ? component(*entry, "alpha", 1, 1.0) : std::nullopt;
    if (!red || !green || !blue || !alpha) {
        Console::print("Could not read colour asset '" + text + "': needs red, green, blue from 0 to 255 and alpha from 0 to 1");
        return std::nullopt;
    }
    // Example: red 44 becomes 44 / 255 ≈ 0.173, while alpha is kept as given.
    return Color { *red / 255, *green / 255, *blue / 255, *alpha, text };
}

}
