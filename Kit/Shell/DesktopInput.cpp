#include "Kit/Shell/DesktopInput.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Shell/HostControls.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Input/TouchSequence.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <SDL.h>

#include <cmath>

namespace kit {

namespace {

// How far the pointer moves, in points, before a press becomes a drag instead of a tap.
constexpr double dragThreshold = 4;
// Points of vertical drag that double (upwards) or halve (downwards) a Shift-drag pinch.
constexpr double pinchPointsPerDoubling = 150;
constexpr double wheelStepScale = 1.1;
// Frames without a turn after which the wheel's pinch ends: a trackpad's scroll comes as a burst of
// small turns, one pinch to the user.
constexpr int wheelRestFrames = 10;

double secondsBetween(uint32_t earlier, uint32_t later)
{
    // SDL's millisecond ticks wrap after 49 days; unsigned subtraction still gives the interval.
    return double(uint32_t(later - earlier)) / 1000;
}

// The view under the point, or the nearest of its ancestors, that has an enabled recognizer of the kind.
template<typename Recognizer>
std::shared_ptr<View> recognizerViewAt(const std::shared_ptr<Window>& window, Point point)
{
    for (auto view = window->hitTest(point); view; view = view->superview()) {
        for (auto& recognizer : view->gestureRecognizers()) {
            if (std::dynamic_pointer_cast<Recognizer>(recognizer) && recognizer->isEnabled())
                return view;
        }
    }
    return nullptr;
}

std::shared_ptr<View> pinchTargetAt(const std::shared_ptr<Window>& window, Point point)
{
    auto target = recognizerViewAt<PinchGestureRecognizer>(window, point);
    return target ? target : ViewLookup::pinchable(window);
}

}

DesktopInput::DesktopInput(Targets targets)
    : m_targets(std::move(targets))
{
}

DesktopInput::~DesktopInput()
{
    // The fingers leave with the window: the gestures they drive are cancelled, not left running.
    cancelTouches();
}

void DesktopInput::layOut()
{
    if (auto window = m_targets.gestureWindow())
        window->layoutIfNeeded();
}

void DesktopInput::press(Point point, uint32_t milliseconds)
{
    m_pointer = point;
    // A press whose release never came (the button let go outside the window) ends here.
    if (m_press && m_press->touch)
        m_press->touch->lift();
    m_press.reset();
    endWheelPinch();
    if (m_targets.takesPress(point))
        return;
    Press pressed { point, point, milliseconds, false, m_pinchKeyHeld, nullptr, nullptr };
    if (auto window = m_targets.gestureWindow()) {
        window->layoutIfNeeded();
        pressed.target = pressed.pinching ? pinchTargetAt(window, point) : recognizerViewAt<PanGestureRecognizer>(window, point);
    }
    m_press = std::move(pressed);
}

// The gesture's values are measured from where the button went down, so the movement inside the
// drag threshold still counts once the press becomes a drag.
void DesktopInput::move(Point point, uint32_t milliseconds)
{
    m_pointer = point;
    if (!m_press)
        return;
    auto& pressed = *m_press;
    if (!pressed.dragging && std::hypot(point.x - pressed.start.x, point.y - pressed.start.y) < dragThreshold)
        return;
    bool first = !pressed.dragging;
    pressed.dragging = true;
    if (!pressed.target || (!first && point.x == pressed.last.x && point.y == pressed.last.y))
        return;
    double stepSeconds = secondsBetween(pressed.lastMilliseconds, milliseconds);
    pressed.last = point;
    pressed.lastMilliseconds = milliseconds;
    layOut();
    if (first)
        pressed.touch = pressed.pinching ? UserInput::touchToPinch(pressed.target, pressed.start) : UserInput::touchToPan(pressed.target, pressed.start);
    if (!pressed.touch)
        return;
    if (pressed.pinching)
        pressed.touch->scaleTo(std::exp2(-(point.y - pressed.start.y) / pinchPointsPerDoubling), stepSeconds);
    else
        pressed.touch->moveTo({ point.x - pressed.start.x, point.y - pressed.start.y }, stepSeconds);
}

void DesktopInput::release(Point point, uint32_t milliseconds)
{
    if (!m_press)
        return;
    move(point, milliseconds);
    // The move's gesture may have taken the touches away (a handler opening the library).
    if (!m_press)
        return;
    auto pressed = std::move(*m_press);
    m_press.reset();
    if (pressed.touch) {
        layOut();
        pressed.touch->lift();
    } else if (!pressed.dragging) {
        m_targets.click(pressed.start);
    }
}

void DesktopInput::cancelTouches()
{
    if (m_press && m_press->touch)
        m_press->touch->cancel();
    m_press.reset();
    if (m_wheel && m_wheel->touch)
        m_wheel->touch->cancel();
    m_wheel.reset();
}

// Each turn changes one pinch whose scale is the wheel's turns so far, so fractions add up instead
// of each rounding away. A pinch held with the button (Shift-drag) has the fingers already.
void DesktopInput::wheel(double steps, uint32_t milliseconds)
{
    auto window = m_targets.gestureWindow();
    if (steps == 0 || !window || (m_press && m_press->pinching))
        return;
    window->layoutIfNeeded();
    if (!m_wheel)
        m_wheel = WheelPinch { UserInput::touchToPinch(pinchTargetAt(window, m_pointer), m_pointer), 0, milliseconds, 0 };
    double stepSeconds = secondsBetween(m_wheel->lastMilliseconds, milliseconds);
    m_wheel->steps += steps;
    m_wheel->lastMilliseconds = milliseconds;
    m_wheel->restingFrames = 0;
    if (m_wheel->touch)
        m_wheel->touch->scaleTo(std::pow(wheelStepScale, m_wheel->steps), stepSeconds);
}

void DesktopInput::frameEnded()
{
    if (m_wheel && ++m_wheel->restingFrames >= wheelRestFrames)
        endWheelPinch();
}

void DesktopInput::endWheelPinch()
{
    if (!m_wheel)
        return;
    if (m_wheel->touch) {
        layOut();
        m_wheel->touch->lift();
    }
    m_wheel.reset();
}

void DesktopInput::key(int key, bool down, bool repeat)
{
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) {
        m_pinchKeyHeld = down;
        return;
    }
    if (!down || repeat)
        return;
    auto& controls = Phone::shared().controls();
    static const char* const turns[] = { "portrait", "upsidedown", "left", "right", "faceup" };
    if (key >= SDLK_1 && key <= SDLK_5)
        controls.rotate(*HostControls::orientationNamed(turns[key - SDLK_1]));
    else if (key == SDLK_b)
        controls.enterBackground();
    else if (key == SDLK_f)
        controls.enterForeground();
    else if (key == SDLK_i)
        HostControls::toggleInterruption();
    else if (key == SDLK_s)
        m_targets.screenshotKey();
    else if (key == SDLK_l)
        m_targets.libraryKey();
}

}
