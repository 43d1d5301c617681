#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class TouchSequence;
class View;
class Window;

// Acts as the user on the view tree, for tests and the headless host.
//
// A tap on a view is refused, and nothing runs, when (checked in this order) the view is not in a
// window; it or an ancestor is hidden, has alpha below 0.01 or ignores touches; it is a disabled
// control; or something else is on top of it: a hit test of the window at the view's centre must
// land on the view or inside it (this also refuses a view whose centre is outside the window).
// Otherwise the tap goes to the view itself: a control sends touch-up-inside; any other view fires
// its enabled tap recognizers that need no more taps than given; a table or collection cell
// selects its row or item as the user would; a navigation bar taps the button drawn where the
// touch is (its centre, the title, has none). A view with none of these reports nothingToTap.
//
// tapAt hit-tests the window at a point and goes up from the view found to the first that takes
// the tap in the same way; a disabled control on the way swallows the touch, as on the platform.
//
// Gestures drive a recognizer through began, changed… and ended, one step per value: the first
// value begins, every further one changes, and the last is repeated for ended; no values fail the
// gesture. Pan translations are the finger's total movement in window coordinates; pinch scales
// are the fingers' distance over their distance at the start. Steps are stepSeconds apart for the
// velocities. A gesture whose values come over time (a desktop pointer's drag) is a TouchSequence
// from touchToPan or touchToPinch, checked as pan and pinch check the view.
// Thread-bound to the main thread.
class UserInput {
public:
    enum class Outcome { delivered, notInWindow, hidden, transparent, ignoresTouches, disabled, covered, nothingToTap };

    static Outcome tap(const std::shared_ptr<View>& view, int taps = 1);
    static Outcome tapAt(const std::shared_ptr<Window>& window, Point point, int taps = 1);
    // A finger on a point of the view (a label's text, a bar's button): refused as tap refuses the
    // view, except that the touch may land on what holds the view (a label passes touches to its
    // cell); then taken as tapAt takes it.
    static Outcome tapOn(const std::shared_ptr<View>& view, Point pointInWindow, int taps = 1);

    // Checks the view as a tap does (except coverage) and uses its first enabled recognizer of the kind.
    static Outcome pan(const std::shared_ptr<View>& view, const std::vector<Point>& translations, double stepSeconds = 1.0 / 60);
    static Outcome pinch(const std::shared_ptr<View>& view, const std::vector<double>& scales, double stepSeconds = 1.0 / 60);
    // Drives the recognizer directly; false when it is off or not on a view.
    static bool pan(const std::shared_ptr<PanGestureRecognizer>& recognizer, const std::vector<Point>& translations, double stepSeconds = 1.0 / 60);
    // How a driven gesture ends: the fingers lift, or the system takes the touches away (a call
    // comes in) and the gesture is cancelled after its last value.
    enum class GestureEnd { lifted, cancelled };
    static bool pinch(const std::shared_ptr<PinchGestureRecognizer>& recognizer, const std::vector<double>& scales, double stepSeconds = 1.0 / 60, GestureEnd end = GestureEnd::lifted);
    // Fingers down on the view for its first enabled recognizer of the kind, at a point of the
    // window; null when the view is refused as pan and pinch refuse it, or has no such recognizer.
    static std::unique_ptr<TouchSequence> touchToPan(const std::shared_ptr<View>& view, Point touchInWindow);
    static std::unique_ptr<TouchSequence> touchToPinch(const std::shared_ptr<View>& view, Point touchInWindow);

    static const char* name(Outcome outcome);

private:
    static Outcome reachable(const View& view);
    // The touch is at pointInWindow, or at the view's centre when none is given.
    static bool deliverTap(const std::shared_ptr<View>& view, int taps, std::optional<Point> pointInWindow);
};

}
