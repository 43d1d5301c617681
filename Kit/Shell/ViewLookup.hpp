#pragma once

#include <memory>
#include <string>

namespace kit {

class View;

// Finds the view a script or a test names: by identifier (a storyboard's outlet name or view
// identifier), searching the whole tree. Where several views carry the name (a screen presented
// over another with the same outlets), the one the user sees wins: the last in drawing order that
// no hidden view hides, else the last. Thread-bound to the main thread.
class ViewLookup {
public:
    static std::shared_ptr<View> find(const std::shared_ptr<View>& root, const std::string& identifier);
    // The view on top that takes a pinch: an enabled pinch recognizer, nothing hidden above it.
    static std::shared_ptr<View> pinchable(const std::shared_ptr<View>& root);
    // Neither the view nor any of its ancestors is hidden or fully transparent.
    static bool isShown(const View& view);
};

}
