#pragma once

#include <string>

namespace kit {

// FFmpeg's own log, kept off the console. FFmpeg writes a line for every packet it cannot make
// sense of, so a damaged or foreign file would print hundreds; instead each thread keeps FFmpeg's
// last error, and the caller whose call failed says so in its own one line, with that error as
// the reason where it helps. Warnings and chatter are dropped.
//
// Thread-safe: install() once per process from any thread (later calls do nothing); each thread
// reads and clears only its own last error.
class FFmpegLog {
public:
    static void install();
    // FFmpeg's last error on this thread since the last call, without its trailing newline; empty
    // when there was none.
    static std::string takeLastError();
};

}
