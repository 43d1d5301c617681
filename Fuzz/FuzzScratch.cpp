#include "Fuzz/FuzzScratch.hpp"

#include "Kit/Foundation/Console.hpp"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace duvik::fuzz {

namespace {

void removeScratch();

std::filesystem::path makeScratch()
{
    auto folder = std::filesystem::temp_directory_path() / ("duvik-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    kit::Console::setSink([](std::string_view) {});
    std::atexit(removeScratch);
    return folder;
}

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
}

}

const std::filesystem::path& scratchDirectory()
{
    // Never destroyed: the removal at exit still needs it.
    static const auto* folder = new std::filesystem::path(makeScratch());
    return *folder;
}

void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}

// Everything a target writes goes to its scratch folder, which is thrown away: flushing it to disk
// only makes the stores' atomic writes and SQLite's commits a hundred times slower. These take the
// place of the C library's for the whole fuzzing program (SQLite's calls included).
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
