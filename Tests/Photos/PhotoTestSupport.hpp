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

// The names in the library folder that are not the catalog's own files nor the library's lock.
std::set<std::string> originalsIn(const std::filesystem::path& directory);

// SQLite's own verdict on a catalog file, "ok" when sound. Opened read-only: the files stay as
// they were found.
std::string integrityCheck(const std::filesystem::path& catalog);
// The file names the catalog's rows hold, read straight from the SQLite file (read-only), without
// the library reconciling anything first.
std::set<std::string> catalogFileNames(const std::filesystem::path& catalog);
// Writes one bare row into the catalog, as another process would.
bool insertCatalogRow(const std::filesystem::path& catalog, const std::string& localIdentifier, const std::string& fileName);

struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error, in that order
};
// Runs a program with the arguments (each already quoted for the shell), its standard error
// going through the file `errors`.
ToolRun runTool(const std::string& program, const std::string& arguments, const std::filesystem::path& errors);

}
