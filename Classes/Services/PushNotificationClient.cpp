/*
 * Keeps the push-notification client's fields behind one mutex and rewrites the whole state file
 * after initialize(), setAppId(), each prompt and each recorded answer; reset() clears the fields
 * without writing. The permission prompt goes through the notification centre. Its answer is
 * recorded on whatever queue delivers it, and only then is the caller's completion posted to the
 * main queue. save() expects the lock to be held, and each of its callers takes the lock first.
 */
#include "Classes/Services/PushNotificationClient.hpp"

#include "Kit/Device/UserNotificationCenter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/UUID.hpp"

#include <nlohmann/json.hpp>

PushNotificationClient& PushNotificationClient::shared()
{
    // A function-local static, built on first use and living until program exit, which is what
    // lets the prompt's callback capture this.
    static PushNotificationClient client;
    return client;
}

std::optional<std::string> PushNotificationClient::configuredAppId(const kit::Bundle& bundle)
{
    return bundle.objectForInfoDictionaryKey(appIdInfoKey);
}

std::filesystem::path PushNotificationClient::stateFilePath()
{
    return kit::Sandbox::root() / "Library" / "PushNotifications" / "state.json";
}

void PushNotificationClient::initialize(std::optional<LaunchOptions> launchOptions)
{
    std::lock_guard lock(m_mutex);
    m_initialized = true;
    m_launchOptions = std::move(launchOptions);
    save();
}

bool PushNotificationClient::setAppId(std::string_view appId)
{
    // Both tests must pass: the length pins the 36-character text form, and the parse rejects a
    // string of that length that is no UUID. A refusal returns before the lock is taken, so the
    // stored identifier and the file stay untouched.
    if (appId.size() != 36 || !kit::UUID::fromString(appId)) {
        kit::Console::print("PushNotificationClient: \"" + std::string(appId) + "\" is not an application identifier");
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_appId = std::string(appId);
    save();
    return true;
}

void PushNotificationClient::promptForPushNotifications(PromptCompletion completion)
{
    {
        std::lock_guard lock(m_mutex);
        // The request is counted and saved before the centre is asked, so the file records it even
        // if no answer comes. The lock is released before requestAuthorization, so an answer
        // delivered at once can take it again in recordAnswer.
        ++m_permissionRequests;
        save();
    }
    // The shared client outlives every request, so the answer may reach it from the privacy queue;
    // the caller's completion is only handed back on the main queue, where the callers live.
    kit::UserNotificationCenter::current().requestAuthorization([this, completion = std::move(completion)](bool granted) {
        recordAnswer(granted);
        kit::DispatchQueue::main()->async([completion, granted] {
            if (completion)
                completion(granted);
        });
    });
}

void PushNotificationClient::recordAnswer(bool accepted)
{
    std::lock_guard lock(m_mutex);
    // A refusal without a prompt (no prompter) leaves the service undecided; record what the
    // centre says rather than a decision the user never made.
    m_answer = accepted ? kit::AuthorizationStatus::authorized : kit::UserNotificationCenter::current().authorizationStatus();
    save();
}

bool PushNotificationClient::isInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

std::optional<std::string> PushNotificationClient::appId() const
{
    std::lock_guard lock(m_mutex);
    return m_appId;
}

void PushNotificationClient::reset()
{
    std::lock_guard lock(m_mutex);
    m_initialized = false;
    m_launchOptions.reset();
    m_appId.reset();
    m_permissionRequests = 0;
    m_answer.reset();
}

void PushNotificationClient::save()
{
    // Absent optionals are written as JSON null and the answer as its status name, so every key
    // appears in each file written.
    nlohmann::json state {
        { "initialized", m_initialized },
        { "launchOptions", m_launchOptions ? nlohmann::json(*m_launchOptions) : nlohmann::json(nullptr) },
        { "appId", m_appId ? nlohmann::json(*m_appId) : nlohmann::json(nullptr) },
        { "permissionRequests", m_permissionRequests },
        { "notificationPermission", m_answer ? nlohmann::json(std::string(kit::authorizationStatusName(*m_answer))) : nlohmann::json(nullptr) },
    };
    auto path = stateFilePath();
    std::string error;
    // The parent folder is made before the atomic write. A failure of either step is only printed
    // with its error text, and the in-memory fields keep their new values.
    if (!kit::FileManager::createDirectory(path.parent_path(), true, &error) || !kit::FileManager::writeAtomically(path, std::string_view(state.dump()), &error))
        kit::Console::print("PushNotificationClient: unable to write " + path.string() + " (" + error + ")");
}
