/*
 * Stores the finger movement, base and velocity in window coordinates, written by TouchSequence,
 * and converts vectors to or from a view on each reading. setTranslation moves the base so that
 * translation reads as the value set.
 */
#include "Kit/UI/Input/PanGestureRecognizer.hpp"

#include "Kit/UI/Views/View.hpp"

namespace kit {

// A vector is the difference of two converted points, which drops the translation part of the
// conversion and keeps its turn and scale.
Point PanGestureRecognizer::vectorToWindow(Point vector, const View* from)
{
    if (!from)
        return vector;
    Point origin = from->convert(Point {}, nullptr), tip = from->convert(vector, nullptr);
    return { tip.x - origin.x, tip.y - origin.y };
}

Point PanGestureRecognizer::vectorFromWindow(Point vector, const View* to)
{
    if (!to)
        return vector;
    Point origin = to->convertFrom(Point {}, nullptr), tip = to->convertFrom(vector, nullptr);
    return { tip.x - origin.x, tip.y - origin.y };
}

Point PanGestureRecognizer::translation(const View* in) const
{
    // Example: finger at (30,10) and base at (10,0) give (20,10) in the window, before conversion
    // into `in`.
    return vectorFromWindow({ m_fingerInWindow.x - m_baseInWindow.x, m_fingerInWindow.y - m_baseInWindow.y }, in);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* in)
{
    Point inWindow = vectorToWindow(translation, in);
    // Example: finger at (30,10) with the translation set to zero gives a base of (30,10), so the
    // next reading starts from zero.
    m_baseInWindow = { m_fingerInWindow.x - inWindow.x, m_fingerInWindow.y - inWindow.y };
    m_velocityInWindow = {};
}

Point PanGestureRecognizer::velocity(const View* in) const
{
    return vectorFromWindow(m_velocityInWindow, in);
}

void PanGestureRecognizer::reset()
{
    m_fingerInWindow = {};
    m_baseInWindow = {};
    m_velocityInWindow = {};
}

}
