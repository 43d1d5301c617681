#pragma once

#include "Kit/UI/Input/GestureRecognizer.hpp"

namespace kit {

// A continuous two-finger pinch: the scale of the distance between the fingers relative to the
// start (or to the last setScale), and its rate. Thread-bound to the main thread.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "PinchGestureRecognizer"; }

    double scale() const { return m_scale; }
    // Setting the scale (usually to 1) makes later readings relative to the fingers' distance now.
    void setScale(double scale);
    // Scale per second.
    double velocity() const { return m_velocity; }

protected:
    void reset() override;

private:
    friend class TouchSequence;
    void setFingerScale(double fingerScale, double velocity);

    double m_fingerScale { 1 }; // distance between the fingers over the distance at the start
    double m_base { 1 }; // finger scale at which `scale` reads 1
    double m_scale { 1 };
    double m_velocity { 0 };
};

}
