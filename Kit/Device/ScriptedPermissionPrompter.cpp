/*
 * Answers each prompt from the scripted queue first, then from the policy, and records every
 * service it was shown.
 */
#include "Kit/Device/ScriptedPermissionPrompter.hpp"

#include <optional>

namespace kit {

ScriptedPermissionPrompter::ScriptedPermissionPrompter(Policy policy)
    : m_policy(policy)
{
}

void ScriptedPermissionPrompter::setPolicy(Policy policy)
{
    std::lock_guard lock(m_mutex);
    m_policy = policy;
}

void ScriptedPermissionPrompter::enqueueAnswer(AuthorizationStatus answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<PrivacyService> ScriptedPermissionPrompter::presentedPrompts() const
{
    std::lock_guard lock(m_mutex);
    return m_presented;
}

void ScriptedPermissionPrompter::present(PrivacyService service, Reply reply)
{
    std::optional<AuthorizationStatus> answer;
    {
        std::lock_guard lock(m_mutex);
        // Recorded even when a scripted answer or the policy settles the prompt at once.
        m_presented.push_back(service);
        // With waitForAnswer and an empty queue no reply is made, so the store keeps the prompt
        // open.
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else if (m_policy == Policy::alwaysAllow) {
            answer = AuthorizationStatus::authorized;
        } else if (m_policy == Policy::alwaysDeny) {
            answer = AuthorizationStatus::denied;
        }
    }
    // Replied outside the lock: the store's reply may come back here through its observers.
    if (answer)
        reply(*answer);
}

}
