/*
 * Scale reads the finger scale divided by a base, which setScale moves.
 */
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"

namespace kit {

void PinchGestureRecognizer::setScale(double scale)
{
    m_scale = scale;
    // Example: setScale(1) at finger scale 2 sets the base to 2; fingers at 3 then read 1.5. A
    // zero scale keeps the base equal to the finger scale.
    m_base = scale != 0 ? m_fingerScale / scale : m_fingerScale;
    m_velocity = 0;
}

void PinchGestureRecognizer::setFingerScale(double fingerScale, double velocity)
{
    m_fingerScale = fingerScale;
    m_scale = m_base != 0 ? fingerScale / m_base : fingerScale;
    m_velocity = velocity;
}

void PinchGestureRecognizer::reset()
{
    m_fingerScale = 1;
    m_base = 1;
    m_scale = 1;
    m_velocity = 0;
}

}
