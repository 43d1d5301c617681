#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class View;

// Finds the view a script or a test names: by identifier (a storyboard's outlet name or view
// identifier), searching the whole tree. Where several views carry the name (a screen presented
// over another with the same outlets), the one the user sees wins: the last in drawing order that
// no hidden view hides, else the last. Thread-bound to the main thread.
class ViewLookup {
public:
    // What shows a title, and where a finger goes to tap it, in window coordinates.
    struct Titled {
        std::shared_ptr<View> view;
        Point pointInWindow;
    };

    static std::shared_ptr<View> find(const std::shared_ptr<View>& root, const std::string& identifier);
    // The place that shows the text as a person reads it: a label's text (a button's title, a
    // row's text), a navigation bar's button or an alert's button, chosen as find chooses.
    static std::optional<Titled> findTitled(const std::shared_ptr<View>& root, const std::string& title);
    // The view on top that takes a pinch: an enabled pinch recognizer, nothing hidden above it.
    static std::shared_ptr<View> pinchable(const std::shared_ptr<View>& root);
    // Neither the view nor any of its ancestors is hidden or fully transparent.
    static bool isShown(const View& view);
};

}
