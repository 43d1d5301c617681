#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit {

// The one log of the system: plain lines, no levels, no timestamps. Standard output by default;
// tests install a sink to read exactly what was printed. Thread-safe: lines from different threads
// never interleave.
class Console {
public:
    using Sink = std::function<void(std::string_view message)>;

    // Prints one message followed by a line break.
    static void print(std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores standard output.
    static Sink setSink(Sink sink);
};

}
