#pragma once

#include "Kit/Device/PermissionPrompter.hpp"

#include <deque>
#include <mutex>
#include <vector>

namespace kit {

// The prompter of tests and the headless host: answers from a queue of scripted answers first,
// then by its policy. With the policy waitForAnswer a prompt that finds no scripted answer stays
// open until someone answers it through the phone's controls (or the privacy store). It remembers
// every prompt it was shown, so a test can tell whether the user was asked. Thread-safe.
class ScriptedPermissionPrompter final : public PermissionPrompter {
public:
    enum class Policy { alwaysAllow, alwaysDeny, waitForAnswer };

    explicit ScriptedPermissionPrompter(Policy policy = Policy::waitForAnswer);

    void setPolicy(Policy policy);
    // The answer to the next prompt that finds the queue non-empty, in order.
    void enqueueAnswer(AuthorizationStatus answer);
    std::vector<PrivacyService> presentedPrompts() const;

    void present(PrivacyService service, Reply reply) override;

private:
    mutable std::mutex m_mutex;
    Policy m_policy;                            // guarded by m_mutex
    std::deque<AuthorizationStatus> m_answers;  // guarded by m_mutex
    std::vector<PrivacyService> m_presented;    // guarded by m_mutex
};

}
