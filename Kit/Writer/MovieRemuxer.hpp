#pragma once

#include "Kit/Writer/FragmentedMovieFile.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Turns a finished fragmented movie into a plain QuickTime movie (one movie box with every
// sample table) by copying its packets into a new file beside it, which then replaces it in one
// rename: at every moment the path holds either the readable fragmented movie or the finished
// one. Each track is put back where it starts on the movie's timeline (the fragments hold it
// later by the audio encoder's priming), so a late first frame keeps its place and the priming,
// stamped before 0, becomes an edit, as players expect.
//
// Thread contract: a function; runs on the calling thread (the writer's "movie writer").
class MovieRemuxer {
public:
    // False with the reason in `error`; the fragmented movie is then left as it was. Timings are
    // indexed by stream (track ID - 1); a stream without one keeps the start it reads as. With
    // `readableBytes`, only that much of the file is read: the whole fragments of a recording
    // that was cut off, without the one it was writing.
    static bool remuxInPlace(const std::filesystem::path& path, const std::vector<FragmentedMovieFile::TrackTiming>& timings, std::string& error,
        std::optional<uint64_t> readableBytes = std::nullopt);
};

}
