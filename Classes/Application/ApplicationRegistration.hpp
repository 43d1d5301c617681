#pragma once

// The one place where the application makes its parts known to the platform before any screen is
// built: its compute kernels in the default library, and its view and view-controller classes by
// the names its storyboards use (the storyboards themselves are found by name in the bundle).
// Main thread; calling it again changes nothing.
class ApplicationRegistration {
public:
    static void registerAll();
};
