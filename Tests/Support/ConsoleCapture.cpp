#include "Tests/Support/ConsoleCapture.hpp"

#include "Kit/Foundation/Console.hpp"

namespace kit::testing {

ConsoleCapture::ConsoleCapture()
{
    Console::setSink([this](std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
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

void ConsoleCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}
