/*
 * Starts xdg-open for web and mail addresses and keeps the process ids of the children it started,
 * so that later calls can collect the ones that have exited without blocking.
 */
#include "Kit/Shell/URLOpener.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/URL.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace kit {

namespace {

// Each char goes through unsigned char, which keeps std::tolower defined for bytes above 127.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}

URLOpener::~URLOpener()
{
    // Openers still running are left to finish on their own; init collects them.
    reap();
}

bool URLOpener::opensOutside(const URL& url)
{
    // Schemes are compared lowercased, so "HTTPS" or "MailTo" pass as well.
    auto scheme = lowercase(url.scheme());
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool URLOpener::open(const URL& url)
{
    // Collecting first keeps the list from holding children that exited between calls.
    reap();
    if (!opensOutside(url))
        return false;
    std::string program = "xdg-open";
    std::string address = url.absoluteString();
    char* argv[] = { program.data(), address.data(), nullptr };
    pid_t child = 0;
    // posix_spawnp searches PATH and returns an error number rather than setting errno, which is
    // why strerror takes error.
    int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Console::print("Cannot open " + address + ": xdg-open: " + std::strerror(error));
        return false;
    }
    m_children.push_back(child);
    return true;
}

void URLOpener::reap()
{
    // With WNOHANG, waitpid returns 0 for a child still running. A pid (exited) or -1 (error) both
    // drop the entry.
    std::erase_if(m_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

}
