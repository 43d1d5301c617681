#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class UserInput;
class View;

// Turns touches on a view into a gesture. The state machine is the platform's:
// - discrete gestures (tap) go from possible to recognized (= ended) or failed;
// - continuous gestures (pan, pinch) go possible → began → changed… → ended or cancelled, or
//   possible → failed.
// Actions run on began, changed, ended (recognized) and cancelled, not on possible or failed.
// After ended, cancelled or failed the recognizer resets to possible once its actions have run.
// An illegal transition is refused with a console line. Touches come from UserInput (tests and the
// headless host). Targets are held weakly; the view holds the recognizer and the recognizer its
// view weakly. Thread-bound to the main thread.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { possible, began, changed, ended, cancelled, failed, recognized = ended };

    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const { return "GestureRecognizer"; }

    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Turning a recognizer off during its gesture cancels the gesture.
    void setEnabled(bool enabled);
    std::shared_ptr<View> view() const { return m_view.lock(); }

    template<typename Target, typename Sender = GestureRecognizer>
    void addTarget(std::weak_ptr<Target> target, void (Target::*action)(Sender&), std::string name = {})
    {
        m_actions.push_back({ [target, action](GestureRecognizer& sender) {
                                 auto strong = target.lock();
                                 auto* typed = dynamic_cast<Sender*>(&sender);
                                 if (strong && typed)
                                     ((*strong).*action)(*typed);
                             },
            std::move(name) });
    }
    void addAction(std::function<void(GestureRecognizer&)> action, std::string name = {});
    // The selector names of the actions, for dumps and tests.
    std::vector<std::string> actionNames() const;

    // Where the touch is (the centroid of the touches), in the view's coordinates; null means the window's.
    Point location(const View* in) const;

protected:
    // Moves to a state by the rules above and runs the actions; false (and a console line) when
    // the transition is not allowed.
    bool setState(State state);
    // Clears a subclass's gesture values when the recognizer returns to possible.
    virtual void reset() { }
    virtual bool isContinuous() const { return true; }

private:
    friend class UserInput;
    friend class TouchSequence;
    friend class View;
    static const char* name(State state);
    bool allowed(State from, State to) const;
    void setView(std::weak_ptr<View> view) { m_view = std::move(view); }

    struct Action {
        std::function<void(GestureRecognizer&)> handler;
        std::string name;
    };
    State m_state { State::possible };
    bool m_enabled { true };
    std::weak_ptr<View> m_view;
    std::vector<Action> m_actions;
    Point m_locationInWindow;
};

}
