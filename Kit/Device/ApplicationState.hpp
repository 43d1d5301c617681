#pragma once

namespace kit {

// Where the application is in its life, as the system sees it.
enum class ApplicationState {
    active,
    inactive,
    background,
};

// The steps between those states, in the order the system takes them; each is one of the
// application's notifications (Kit UI's Application posts them by these names).
enum class ApplicationTransition {
    willResignActive,    // active to inactive
    didEnterBackground,  // inactive to background
    willEnterForeground, // background to inactive
    didBecomeActive,     // inactive to active
};

}
