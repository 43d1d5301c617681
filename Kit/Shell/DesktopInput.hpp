#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class TouchSequence;
class View;
class Window;

// The desktop's mouse and keys as the user's hands on the phone, in the screen's points:
// - a click is a tap; a drag, from the button going down to it coming up, is one pan of the view
//   under the press (began with the first move past a few points, changed by each later move,
//   ended by the release), and with Shift held one pinch; a burst of wheel turns is one pinch that
//   ends once the wheel rests, a trackpad's fractional turns kept;
// - keys 1–5 turn the phone (portrait, upside down, landscape left and right, face up); B sends
//   the application to the background and F brings it back; I interrupts the camera session (and
//   ends the interruption); S and L are the host's (a screenshot, the photo library).
// Where a touch lands is the host's to say (Targets): a system prompt answers at the press, a
// screen the host lays over the application takes clicks and no gestures.
//
// Thread contract: the main thread.
class DesktopInput {
public:
    struct Targets {
        // A screen that answers at the press (a system prompt): true when it took it.
        std::function<bool(Point)> takesPress;
        // The window whose views the fingers drag and pinch; null while a host screen covers the
        // application (those take clicks only).
        std::function<std::shared_ptr<Window>()> gestureWindow;
        // A press let go without a drag.
        std::function<void(Point)> click;
        std::function<void()> screenshotKey;
        std::function<void()> libraryKey;
    };

    explicit DesktopInput(Targets targets);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Times are the desktop's event times in milliseconds, for the gestures' velocities.
    void press(Point point, uint32_t milliseconds);
    void move(Point point, uint32_t milliseconds);
    void release(Point point, uint32_t milliseconds);
    void wheel(double steps, uint32_t milliseconds);
    // A key as SDL names it.
    void key(int key, bool down, bool repeat);
    // Once a frame: a wheel that has rested long enough ends its pinch.
    void frameEnded();
    // The system takes the touches away (the window lost the focus, a prompt or a host screen came
    // up): the gestures in flight are cancelled, and the press is over.
    void cancelTouches();
    bool isTouching() const { return m_press.has_value() || m_wheel.has_value(); }

private:
    void endWheelPinch();
    void layOut();

    Targets m_targets;
    bool m_pinchKeyHeld { false };
    Point m_pointer;

    // The mouse button held down: where it went down, where it was last and when, and the view
    // and gesture it drives.
    struct Press {
        Point start;
        Point last;
        uint32_t lastMilliseconds = 0;
        bool dragging = false;
        bool pinching = false;
        std::shared_ptr<View> target;
        std::unique_ptr<TouchSequence> touch;
    };
    std::optional<Press> m_press;
    // The wheel's pinch while the wheel turns: its turns so far (fractions included) and how many
    // frames have passed since the last.
    struct WheelPinch {
        std::unique_ptr<TouchSequence> touch;
        double steps = 0;
        uint32_t lastMilliseconds = 0;
        int restingFrames = 0;
    };
    std::optional<WheelPinch> m_wheel;
};

}
