/*
 * Sends every console line through one process-wide mutex, to the installed sink or to standard
 * output.
 */
#include "Kit/Foundation/Console.hpp"

#include <cstdio>
#include <mutex>

namespace kit {

namespace {

struct ConsoleState {
    std::mutex mutex;
    Console::Sink sink; // empty means standard output; guarded by mutex
};

ConsoleState& state()
{
    static ConsoleState s;
    return s;
}

}

void Console::print(std::string_view message)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        // The sink runs with the mutex held, so a sink that calls print() itself blocks forever.
        s.sink(message);
        return;
    }
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    // Each line is flushed at once, so no output is lost in a buffer.
    std::fflush(stdout);
}

Console::Sink Console::setSink(Sink sink)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // After the swap, the parameter holds the old sink, which is returned.
    std::swap(s.sink, sink);
    return sink;
}

}
