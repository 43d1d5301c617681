/*
 * Runs the gesture state machine. setState checks each transition with allowed, runs a copy of the
 * action list, and sends terminal states straight back to possible through the subclass's reset.
 * Subclasses decide whether they are continuous and clear their own values there.
 * setEnabled(false) during a gesture goes through setState to cancel it.
 */
#include "Kit/UI/Input/GestureRecognizer.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/UI/Views/View.hpp"

namespace kit {

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Only a running continuous gesture can be cancelled; allowed never lets a discrete one reach
    // began or changed.
    if (!enabled && (m_state == State::began || m_state == State::changed))
        setState(State::cancelled);
}

void GestureRecognizer::addAction(std::function<void(GestureRecognizer&)> action, std::string name)
{
    m_actions.push_back({ std::move(action), std::move(name) });
}

std::vector<std::string> GestureRecognizer::actionNames() const
{
    std::vector<std::string> names;
    for (auto& action : m_actions)
        names.push_back(action.name);
    return names;
}

Point GestureRecognizer::location(const View* in) const
{
    return in ? in->convertFrom(m_locationInWindow, nullptr) : m_locationInWindow;
}

const char* GestureRecognizer::name(State state)
{
    switch (state) {
    case State::possible:
        return "possible";
    case State::began:
        return "began";
    case State::changed:
        return "changed";
    case State::ended:
        return "ended";
    case State::cancelled:
        return "cancelled";
    case State::failed:
        return "failed";
    }
    return "?";
}

bool GestureRecognizer::allowed(State from, State to) const
{
    switch (from) {
    case State::possible:
        // Since recognized equals ended, a discrete recognizer goes possible → ended directly; a
        // continuous one must pass through began first.
        return to == State::failed || (isContinuous() ? to == State::began : to == State::recognized);
    case State::began:
    case State::changed:
        return isContinuous() && (to == State::changed || to == State::ended || to == State::cancelled);
    case State::ended:
    case State::cancelled:
    case State::failed:
        return false; // these reset to possible at once
    }
    return false;
}

bool GestureRecognizer::setState(State state)
{
    if (!allowed(m_state, state)) {
        Console::print(className() + ": cannot go from " + name(m_state) + " to " + name(state));
        return false;
    }
    m_state = state;
    if (state != State::failed) {
        // An action may drop the last owner of this recognizer.
        auto keepAlive = shared_from_this();
        // The list is copied so that an action which adds actions does not disturb the loop.
        auto actions = m_actions;
        for (auto& action : actions)
            action.handler(*this);
    }
    // Actions see the terminal state before it is replaced by possible and reset clears the
    // subclass's values.
    if (state == State::ended || state == State::cancelled || state == State::failed) {
        m_state = State::possible;
        reset();
    }
    return true;
}

}
