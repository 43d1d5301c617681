#pragma once

#include <sys/types.h>

#include <vector>

namespace kit {

class URL;

// Hands the application's web and mail addresses to the desktop: xdg-open is run directly (no
// shell ever sees the address, which is its one argument) and only for http, https and mailto, so
// no address can make the host run anything else. Children are collected as they end.
// Thread-bound to the main thread.
class URLOpener {
public:
    URLOpener() = default;
    ~URLOpener();
    URLOpener(const URLOpener&) = delete;
    URLOpener& operator=(const URLOpener&) = delete;

    // http, https or mailto: the addresses the desktop is asked to open.
    static bool opensOutside(const URL& url);

    // False for any other address (the caller says what it makes of that), and false with one
    // console line when xdg-open cannot be started.
    bool open(const URL& url);
    // Collects the openers that have ended.
    void reap();

private:
    std::vector<pid_t> m_children;
};

}
