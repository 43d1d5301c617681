#pragma once

#include "Classes/Presentation/Modules/Settings/OtherApp.hpp"

#include <string>
#include <vector>

namespace kit {
class Bundle;
}

// The publisher's other applications, in the strip's order. Names are fixed here; each icon is the
// image asset named after the application in lower case without spaces, and each store address is
// configuration in the bundle's information dictionary under otherAppLinkKey(imageName) (missing:
// empty text, so the tile opens nothing). Thread-safe.
std::vector<OtherApp> otherApps(const kit::Bundle& bundle);
std::string otherAppLinkKey(const std::string& imageName);
