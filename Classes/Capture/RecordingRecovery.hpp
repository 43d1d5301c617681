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
// library, and one console line names what was recovered and what could not be. Finished movies
// (left there by a refused save), files another process is still recording and everything else in
// tmp/ are not touched. Without photo-library access the unfinished movies are left as they are,
// so that a later start, with access, still brings them in.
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
