#pragma once

#include "Kit/Writer/FFmpegObjects.hpp"

#include <filesystem>
#include <string>

namespace kit {

// Turns a finished fragmented movie into a plain QuickTime movie (one movie box with every
// sample table) by copying its packets into a new file beside it, which then replaces it in one
// rename: at every moment the path holds either the readable fragmented movie or the finished
// one. The timeline offset the recording added is taken off again, so the audio encoder's
// priming becomes an edit, as players expect.
//
// Thread contract: a function; runs on the calling thread (the writer's "movie writer").
class MovieRemuxer {
public:
    // False with the reason in `error`; the fragmented movie is then left as it was.
    static bool remuxInPlace(const std::filesystem::path& path, AVRational timelineOffset, std::string& error);
};

}
