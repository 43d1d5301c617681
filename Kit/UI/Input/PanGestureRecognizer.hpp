#pragma once

#include "Kit/UI/Input/GestureRecognizer.hpp"

namespace kit {

// A continuous drag. The translation and velocity are kept in window coordinates and converted to
// the view asked about (through its turns and scales); setTranslation makes the next reading relative
// to the current finger position, so a handler that resets it to zero gets only new movement.
// Thread-bound to the main thread.
class PanGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "PanGestureRecognizer"; }

    // The finger's movement since the gesture began (or since setTranslation), in the view's
    // coordinates; null means the window's.
    Point translation(const View* in) const;
    void setTranslation(Point translation, const View* in);
    // Points per second, in the view's coordinates.
    Point velocity(const View* in) const;

protected:
    void reset() override;

private:
    friend class TouchSequence;
    static Point vectorToWindow(Point vector, const View* from);
    static Point vectorFromWindow(Point vector, const View* to);

    Point m_fingerInWindow; // total movement of the finger, from UserInput
    Point m_baseInWindow; // finger movement at the last setTranslation
    Point m_velocityInWindow;
};

}
