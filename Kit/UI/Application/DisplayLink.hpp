#pragma once

#include "Kit/Foundation/Clock.hpp"

#include <functional>
#include <memory>

namespace kit {

// Calls its callback once for each frame the main screen shows, as the platform's display link
// does, so that an application can pace its drawing by the display or see how many frames reached
// it. The host that puts the screen on a display (the desktop window) reports each frame it has
// shown; where nothing shows the screen (the headless host) a link never fires. The screen holds
// its links weakly, so a link stops with its last owner as well as by invalidate().
// Thread-bound to the main thread.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Callback = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Callback callback);

    // The callback runs from the next frame shown on; adding twice changes nothing.
    void add();
    void invalidate();
    bool isValid() const { return m_valid; }
    // When the frame being reported was shown; before the first frame, the time of add().
    Clock::TimePoint timestamp() const { return m_timestamp; }

    // The host: a frame of the main screen was shown at `when`; every link added and still valid
    // is called, in the order they were added.
    static void screenDidShowFrame(Clock::TimePoint when);

private:
    explicit DisplayLink(Callback callback);

    Callback m_callback;
    bool m_added { false };
    bool m_valid { true };
    Clock::TimePoint m_timestamp {};
};

}
