#pragma once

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

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};

}
