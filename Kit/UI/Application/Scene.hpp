#pragma once

#include <string>

namespace kit {

// One connected user-interface instance of the application and how active it is. The host connects
// scenes and moves them between states.
// Thread-bound to the main thread.
class Scene {
public:
    enum class ActivationState { unattached, foregroundActive, foregroundInactive, background };

    explicit Scene(std::string identifier, ActivationState state = ActivationState::unattached)
        : m_identifier(std::move(identifier))
        , m_state(state)
    {
    }
    virtual ~Scene() = default;

    const std::string& identifier() const { return m_identifier; }
    ActivationState activationState() const { return m_state; }
    void setActivationState(ActivationState state) { m_state = state; }

private:
    std::string m_identifier;
    ActivationState m_state;
};

}
