/*
 * Builds the strip's list from the fixed names. Each name yields its image asset name and, from
 * that, the key under which the bundle holds its store address.
 */
#include "Classes/Presentation/Modules/Settings/OtherApps.hpp"

#include "Kit/Foundation/Bundle.hpp"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* otherAppNames[] = {
    "Tide Clock",
    "Pocket Loom",
    "Quiet Lens",
    "Paper Kite",
    "Morning Scale",
    "Night Metronome",
    "Glass Ruler",
    "Cloud Ledger",
    "Fern Journal",
    "Pixel Loupe",
    "Echo Tuner",
};

std::string imageNameOf(std::string name)
{
    // Example: "Tide Clock" loses its space and is lowered to "tideclock", which is also the
    // suffix of its link key.
    std::erase(name, ' ');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

}

std::string otherAppLinkKey(const std::string& imageName)
{
    return "DuvikOtherAppURL." + imageName;
}

std::vector<OtherApp> otherApps(const kit::Bundle& bundle)
{
    std::vector<OtherApp> apps;
    for (const char* name : otherAppNames) {
        std::string imageName = imageNameOf(name);
        // A missing key becomes empty text rather than dropping the application from the list.
        std::string link = bundle.objectForInfoDictionaryKey(otherAppLinkKey(imageName)).value_or("");
        apps.push_back({ name, std::move(imageName), std::move(link) });
    }
    return apps;
}
