#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class DispatchQueue;
}

// Brings home the movies of recordings whose process died: when the capture screen starts, every
// "*.MOV" in tmp/ that a writer left unfinished is finished in place and moved into the photo
// library, and one console line names what was recovered, what could not be and what was removed.
// Removed, once named: a photo's moment of recording ("*.photo.MOV", never the user's), files that
// can never become a movie (nothing of a movie in them, or not one whole fragment), and the copy a
// finish killed midway left beside its recording (".*.MOV.finishing"). Finished movies (left there
// by a refused save), files another process is still writing and everything else in tmp/ are not
// touched. Without full photo-library access (limited access is no access, as for a saved movie)
// the unfinished movies are left as they are, so that a later start, with access, still brings
// them in.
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
        std::vector<std::string> recovered;     // now in the photo library
        std::vector<std::string> waitingAccess; // left unfinished in tmp/: no photo-library access
        std::vector<Failure> failed;            // left in tmp/
        std::vector<Failure> removed;           // gone, with why
        std::string consoleLine;                // what was printed; empty when nothing was found
    };
    using Completion = std::function<void(const Report& report)>;

    // Looks through the current sandbox's tmp/ folder. The completion may be empty.
    static void start(Completion completion);
    // The same on the calling thread (a tool's start-up, a test), which it blocks until done.
    static Report recoverMovies(const std::filesystem::path& folder);

private:
    static std::string consoleLine(const Report& report);
};
