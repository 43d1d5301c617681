#pragma once

#include <memory>

namespace kit {

class Window;

// The phone's home screen, which the host shows while the application is in the background (the
// B key, the script's `background`), as the phone shows its own screen when a person leaves an
// application: the wallpaper and the application's icon (the bundle's CFBundleIconName) with its
// name (CFBundleDisplayName) under it. A tap on the icon brings the application back to the
// foreground, as a person's tap on it would. A window of its own, as the system's screen is not
// part of the application's view tree; touches reach it through UserInput like any window's.
//
// Thread contract: the main thread.
class HomeScreen {
public:
    HomeScreen();

    static bool isShown();
    // The home screen laid out at the main screen's bounds.
    const std::shared_ptr<Window>& window();

    static constexpr double iconSize = 60;

private:
    void build();

    std::shared_ptr<Window> m_window;
};

}
