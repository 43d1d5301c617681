#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kit {
class DispatchQueue;
}

// Brings home the movies left in tmp/: when the application starts, every "*.MOV" in tmp/ that a
// writer left unfinished is finished in place and moved into the photo library, every finished
// movie a refused or failed save left there is moved into it, and one console line names what
// was recovered, saved, could not be and was removed. Removed, once named: a photo's moment of
// recording ("*.photo.MOV", never the user's), files that can never become a movie (nothing of a
// movie in them, or not one whole fragment), and the copy a finish killed midway left beside its
// recording (".*.MOV.finishing"). Files another process is still writing and everything else in
// tmp/ are not touched. Without full photo-library access (limited access is no access, as for a
// saved movie) the movies are left as they are and named as waiting, so that a later start, or
// the screen once access is given, still brings them in. Only an unfinished movie asks for access
// (the prompt, when never asked): a finished one's save was refused already, and asks no more.
//
// When it is done, didFinishNotification is posted on the main queue with the report under
// reportKey, for the screen that shows what waits.
//
// Thread contract: start() may be called on any thread; the work (reading and rewriting whole
// movies) runs on its own "recording recovery" queue, and so does the completion.
class RecordingRecovery {
public:
    struct Failure {
        std::string fileName;
        std::string reason;
    };
    struct Report {
        std::vector<std::string> recovered;     // unfinished, now finished and in the photo library
        std::vector<std::string> saved;         // finished, now in the photo library
        std::vector<std::string> waitingAccess; // left in tmp/: no photo-library access
        std::vector<Failure> failed;            // left in tmp/
        std::vector<Failure> removed;           // gone, with why
        std::string consoleLine;                // what was printed; empty when nothing was found
    };
    using Completion = std::function<void(const Report& report)>;

    static constexpr const char* didFinishNotification = "RecordingRecoveryDidFinish";
    static constexpr const char* reportKey = "report";

    // Looks through the current sandbox's tmp/ folder; with `only`, at the movies of those names
    // alone (the ones the screen knows to wait, never a recording of its own still being saved).
    // The completion may be empty.
    static void start(Completion completion, std::optional<std::set<std::string>> only = std::nullopt);
    // The same on the calling thread (a tool's start-up, a test), which it blocks until done.
    static Report recoverMovies(const std::filesystem::path& folder, const std::optional<std::set<std::string>>& only = std::nullopt);

private:
    static std::string consoleLine(const Report& report);
};
