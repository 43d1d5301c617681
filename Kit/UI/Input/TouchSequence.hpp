#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <memory>
#include <optional>

namespace kit {

class GestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;

// Fingers held on the screen from touch-down to lift, driving one continuous recognizer (a pan or
// a pinch) through one gesture whose values arrive over time, as a desktop pointer's drag gives
// them: the first value begins the gesture, each later one changes it, lifting ends it. Lifting
// before any value fails it; cancel() (the system taking the touches) cancels it after the values
// given. A recognizer turned off meanwhile has cancelled its gesture itself: later values and the
// lift are refused. A sequence let go while its gesture runs cancels it, so the recognizer never
// stays in the middle of a gesture that nobody will end.
//
// Pan values are the finger's total movement since touch-down, in window coordinates; pinch values
// are the fingers' distance over their distance at touch-down. `stepSeconds` is the time since the
// previous value, for the velocities; zero keeps the last velocity (two values of one instant).
// Thread-bound to the main thread.
class TouchSequence {
public:
    // Null when the recognizer is missing, off or on no view. `touchInWindow` is where the finger
    // goes down (a pan) or the fingers' centre (a pinch); the view's centre when not given.
    static std::unique_ptr<TouchSequence> pan(std::shared_ptr<PanGestureRecognizer> recognizer, std::optional<Point> touchInWindow = std::nullopt);
    static std::unique_ptr<TouchSequence> pinch(std::shared_ptr<PinchGestureRecognizer> recognizer, std::optional<Point> touchInWindow = std::nullopt);
    ~TouchSequence();
    TouchSequence(const TouchSequence&) = delete;
    TouchSequence& operator=(const TouchSequence&) = delete;

    // False when refused: the wrong kind of value, the sequence over, or the recognizer off.
    bool moveTo(Point translation, double stepSeconds);
    bool scaleTo(double scale, double stepSeconds);
    bool lift();
    bool cancel();

    // Until lifted or cancelled, and while the recognizer is still in this sequence's gesture.
    bool isActive() const;
    // How many values the recognizer took.
    int values() const { return m_values; }

private:
    TouchSequence(const std::shared_ptr<GestureRecognizer>& recognizer, Point touchInWindow);
    // The recognizer, while it is on a view and this sequence may still drive it.
    std::shared_ptr<GestureRecognizer> driven() const;
    // Began for the first value, changed for the others; the sequence ends when refused.
    bool advance(GestureRecognizer& recognizer);
    bool finish(bool cancelled);

    // Weak, as a view's other borrowers hold it: a recognizer dropped with its view ends the sequence.
    std::weak_ptr<GestureRecognizer> m_recognizer;
    Point m_touchInWindow;
    bool m_over { false };
    int m_values { 0 };
    Point m_lastTranslation;
    double m_lastScale { 1 };
};

}
