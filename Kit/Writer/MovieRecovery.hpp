#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// Finishes a movie that an asset writer left behind when its process died while recording: a
// fragmented QuickTime movie whose header has no samples. It becomes a plain movie in place,
// through MovieRemuxer (a copy beside it, then one rename, so that a crash during recovery leaves
// the recording as it was): every whole fragment is kept, the one being written when the process
// died is left out, and each track starts where its TrackStartBox says, so sound and picture stay
// in sync. A plain (finished) movie, a file another process is still writing (its writer holds a
// flock on it) and a file that is not a movie are never changed.
//
// Thread contract: a function; runs on the calling thread and reads the whole file.
class MovieRecovery {
public:
    enum class Outcome {
        unfinished,  // (inspect) an unfinished recording that recoverInPlace would finish
        recovered,   // it was an unfinished recording and is now a plain movie
        finished,    // a plain movie already: left as it is
        inUse,       // a live process is writing it: left as it is
        unreadable,  // not a movie, or no movie header: left as it is
        failed,      // an unfinished recording that cannot be finished: left as it is
        removed,     // (removeLeftover) a leftover that no process was writing: gone
    };
    struct Result {
        Outcome outcome;
        std::string reason; // for unreadable and failed
    };

    // What recoverInPlace would do, changing nothing.
    static Result inspect(const std::filesystem::path& path);
    static Result recoverInPlace(const std::filesystem::path& path);
    // Removes a file that can never become a movie, unless a live process is writing it: removed,
    // inUse, or failed with the reason.
    static Result removeLeftover(const std::filesystem::path& path);
    // Removes the copy (".<name>.finishing") that a finish killed midway left beside a recording,
    // unless the recording is still being finished: removed, inUse, or failed with the reason.
    static Result removeUnfinishedCopy(const std::filesystem::path& copy);
    // The recording a finishing copy belongs to; nothing for another name.
    static std::optional<std::filesystem::path> recordingOfCopy(const std::filesystem::path& copy);
    // Whether what examine found can never be recovered, whatever is tried later: nothing in the
    // file is a movie, or no whole fragment was written. Other failures (a full disk while
    // finishing, say) may pass.
    static bool isHopeless(const Result& result);
    static const char* outcomeName(Outcome outcome);

private:
    static Result examine(const std::filesystem::path& path, bool recover);
};

}
