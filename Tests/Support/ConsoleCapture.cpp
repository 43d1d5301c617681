/*
 * Installs a console sink that appends each message under a mutex and wakes waiters, so a test can
 * read the lines or block until some text appears.
 */
#include "Tests/Support/ConsoleCapture.hpp"

#include "Kit/Foundation/Console.hpp"

namespace kit::testing {

ConsoleCapture::ConsoleCapture()
{
    Console::setSink([this](std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
        m_printed.notify_all();
    });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink({});
}

std::vector<std::string> ConsoleCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool ConsoleCapture::waitForLine(const std::string& part, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate scans every stored line, so a line printed before the call also counts, unless
    // clear() removed it.
    return m_printed.wait_for(lock, timeout, [&] {
        for (auto& line : m_lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    });
}

void ConsoleCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}
