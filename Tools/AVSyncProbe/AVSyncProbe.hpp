#pragma once

#include "Tools/AVSyncProbe/AVSyncReport.hpp"

#include <filesystem>
#include <optional>
#include <string>

// Measures how far a movie's sound sits from its picture, from a recording of a scene that
// flashes and clicks at the same instants (Kit's FlashCameraSource and ClickAudioSource): it
// decodes the movie as a player would (edits applied, the audio encoder's priming skipped) and
// puts each click beside its flash. A flash is the presentation time of the first bright frame of
// a run of bright frames; a click is the time of the first sample above a level after a quiet
// spell.
//
// Thread contract: a function of the file; any thread.
class AVSyncProbe {
public:
    struct Options {
        // Mean luma (0..255, the coded values) above which a frame counts as lit: halfway between
        // a dark scene's and a white one's.
        double brightLuma = 128;
        // A sample counts as loud at or above this share of full scale.
        double clickLevel = 0.25;
        // A loud sample after at least this much quiet starts a new click.
        double quietSeconds = 0.1;
        // A click further than this from every flash is left unpaired.
        double maximumOffsetSeconds = 0.4;
    };

    // Nothing (and the reason in `error`) when the movie cannot be read or lacks a video or an
    // audio track.
    static std::optional<AVSyncReport> measure(const std::filesystem::path& path, std::string* error = nullptr);
    static std::optional<AVSyncReport> measure(const std::filesystem::path& path, const Options& options, std::string* error = nullptr);
};
