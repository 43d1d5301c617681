#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace duvik::fuzz {

// A folder of this process's own under the system's temporary folder, made empty on first use and
// removed at exit (libFuzzer ends a timed run without it: scripts/fuzz.sh gives each run a TMPDIR
// of its own and removes it); the console is silenced from then on, since every rejected input prints a line.
// A program linking this has fsync and fdatasync as no-ops (see FuzzScratch.cpp).
const std::filesystem::path& scratchDirectory();

// Replaces `path` with the input's bytes.
void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size);

}
