#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <filesystem>
#include <set>
#include <string>

namespace kit::testing {

// A small H.264 QuickTime movie of `frames` frames at 30 per second, with `transform` as its video
// track's transform. False (with a test failure) when the writer refuses.
bool writeSmallMovie(const std::filesystem::path& path, int width, int height, int frames, AffineTransform transform = AffineTransform::identity());

std::string fileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The names in the library folder that are not the catalog's own files.
std::set<std::string> originalsIn(const std::filesystem::path& directory);

// SQLite's own verdict on a catalog file, "ok" when sound.
std::string integrityCheck(const std::filesystem::path& catalog);

}
