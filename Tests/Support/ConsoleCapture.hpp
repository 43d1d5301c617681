#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace kit::testing {

// Collects every console message printed while it lives, from any thread, and restores the
// previous sink when it goes away.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    void clear();
    // Waits until a line containing `part` has been printed (from another thread); false when
    // `timeout` passes first.
    bool waitForLine(const std::string& part, std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
    std::condition_variable m_printed;
};

}
