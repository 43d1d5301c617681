#pragma once

#include "Kit/Photos/Asset.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

// The words the library shows under an asset: its date in local time ("14 December 2026,
// 22:51"), a movie's length ("0:04", "1:02:03" past an hour) and the original's size in the
// decimal units a phone counts in ("812 bytes", "532.0 KB", "12.4 MB"), joined by " · ".
// Thread contract: stateless.
class AssetDetails {
public:
    static std::string line(const Asset& asset);
    static std::string date(double secondsSince1970);
    static std::string length(double seconds);
    static std::string size(uint64_t bytes);
    // The original's size on disk; nothing when it does not resolve inside the library.
    static std::optional<uint64_t> fileSize(const Asset& asset);
};

}
