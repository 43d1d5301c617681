/*
 * Creates a sequence only for an enabled recognizer that is on a view, and stamps the touch point
 * as the recognizer's location. Each value goes through driven and isActive, writes the
 * recognizer's private fields, and then advance steps its state. finish picks failed, ended or
 * cancelled from the number of values taken. Once m_over is set, every later call is refused.
 */
#include "Kit/UI/Input/TouchSequence.hpp"

#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/View.hpp"

namespace kit {

namespace {

using State = GestureRecognizer::State;

template<typename Recognizer>
std::optional<Point> touchPoint(const std::shared_ptr<Recognizer>& recognizer, std::optional<Point> touchInWindow)
{
    auto view = recognizer ? recognizer->view() : nullptr;
    if (!view || !recognizer->isEnabled())
        return std::nullopt;
    // Without a given point, the touch lands on the view's centre, converted to window
    // coordinates.
    return touchInWindow.value_or(view->convert(Point { view->bounds().midX(), view->bounds().midY() }, nullptr));
}

}

std::unique_ptr<TouchSequence> TouchSequence::pan(std::shared_ptr<PanGestureRecognizer> recognizer, std::optional<Point> touchInWindow)
{
    auto at = touchPoint(recognizer, touchInWindow);
    return at ? std::unique_ptr<TouchSequence>(new TouchSequence(recognizer, *at)) : nullptr;
}

std::unique_ptr<TouchSequence> TouchSequence::pinch(std::shared_ptr<PinchGestureRecognizer> recognizer, std::optional<Point> touchInWindow)
{
    auto at = touchPoint(recognizer, touchInWindow);
    return at ? std::unique_ptr<TouchSequence>(new TouchSequence(recognizer, *at)) : nullptr;
}

TouchSequence::TouchSequence(const std::shared_ptr<GestureRecognizer>& recognizer, Point touchInWindow)
    : m_recognizer(recognizer)
    , m_touchInWindow(touchInWindow)
{
    recognizer->m_locationInWindow = touchInWindow;
}

TouchSequence::~TouchSequence()
{
    // With no values the recognizer is still possible, so there is nothing to cancel and it is
    // left alone.
    if (isActive() && m_values > 0)
        cancel();
}

std::shared_ptr<GestureRecognizer> TouchSequence::driven() const
{
    auto recognizer = m_over ? nullptr : m_recognizer.lock();
    return recognizer && recognizer->view() ? recognizer : nullptr;
}

bool TouchSequence::isActive() const
{
    auto recognizer = driven();
    if (!recognizer || !recognizer->isEnabled())
        return false;
    auto state = recognizer->state();
    // Before any value the recognizer must still be possible; after one it must be in began or
    // changed. A gesture ended or cancelled elsewhere therefore makes the sequence inactive.
    return m_values == 0 ? state == State::possible : state == State::began || state == State::changed;
}

bool TouchSequence::advance(GestureRecognizer& recognizer)
{
    // A handler may turn the recognizer off, which cancels the gesture.
    if (recognizer.isEnabled() && recognizer.setState(m_values == 0 ? State::began : State::changed)) {
        ++m_values;
        // This is checked again after the actions have run: a handler that turned the recognizer
        // off has cancelled it, so the value counts but the sequence is over.
        if (recognizer.isEnabled())
            return true;
    }
    m_over = true;
    return false;
}

bool TouchSequence::moveTo(Point translation, double stepSeconds)
{
    auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(driven());
    if (!pan || !isActive())
        return false;
    pan->m_fingerInWindow = translation;
    pan->m_locationInWindow = { m_touchInWindow.x + translation.x, m_touchInWindow.y + translation.y };
    if (stepSeconds > 0)
        pan->m_velocityInWindow = { (translation.x - m_lastTranslation.x) / stepSeconds, (translation.y - m_lastTranslation.y) / stepSeconds };
    m_lastTranslation = translation;
    return advance(*pan);
}

bool TouchSequence::scaleTo(double scale, double stepSeconds)
{
    auto pinch = std::dynamic_pointer_cast<PinchGestureRecognizer>(driven());
    if (!pinch || !isActive())
        return false;
    pinch->m_locationInWindow = m_touchInWindow;
    // Example: scale 1.2 after 1.0 with a 0.5 s step gives a velocity of 0.4; a zero step passes
    // the current velocity back unchanged.
    pinch->setFingerScale(scale, stepSeconds > 0 ? (scale - m_lastScale) / stepSeconds : pinch->velocity());
    m_lastScale = scale;
    return advance(*pinch);
}

bool TouchSequence::lift()
{
    return finish(false);
}

bool TouchSequence::cancel()
{
    return finish(true);
}

bool TouchSequence::finish(bool cancelled)
{
    auto recognizer = driven();
    // isActive is read before m_over is set, because driven returns null once the sequence is
    // over.
    bool active = isActive();
    m_over = true;
    if (!recognizer || !active)
        return false;
    if (m_values == 0)
        return recognizer->setState(State::failed);
    return recognizer->setState(cancelled ? State::cancelled : State::ended);
}

}
