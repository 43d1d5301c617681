/*
 * Keeps one authorization status per service in an array indexed by the enum value, loaded from
 * the JSON file at construction and rewritten by save() under m_mutex on every change. A request
 * completes at once from a decided status, joins the waiters of an open prompt, or opens a prompt
 * for the prompter; both the prompter's reply and a script's answer go through resolve().
 * Observers and waiters are reached only after m_mutex is released, so they may call back into the
 * store.
 */
#include "Kit/Device/PrivacyStore.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kit {

namespace {

using Json = nlohmann::json;

std::string name(PrivacyService service)
{
    return std::string(privacyServiceName(service));
}

std::string name(AuthorizationStatus status)
{
    return std::string(authorizationStatusName(status));
}

// What a user can pick in the prompt; restricted and not determined are never answers.
bool isAnswer(PrivacyService service, AuthorizationStatus answer)
{
    // Example: limited is an answer for the photo library but not for the camera.
    return answer == AuthorizationStatus::authorized || answer == AuthorizationStatus::denied
        || (answer == AuthorizationStatus::limited && service == PrivacyService::photoLibrary);
}

}

std::shared_ptr<PrivacyStore> PrivacyStore::create(std::filesystem::path file)
{
    return std::shared_ptr<PrivacyStore>(new PrivacyStore(std::move(file)));
}

PrivacyStore::PrivacyStore(std::filesystem::path file)
    : m_file(std::move(file))
    , m_queue(DispatchQueue::create("privacy"))
{
    // Filled before load(), so a service missing from the file, or a file that fails to load,
    // stays not determined.
    m_statuses.fill(AuthorizationStatus::notDetermined);
    load();
}

// The queue runs the completions already posted before it joins its thread.
PrivacyStore::~PrivacyStore() = default;

void PrivacyStore::load()
{
    if (!FileManager::fileExists(m_file))
        return;
    std::string error;
    auto text = FileManager::contentsOfFile(m_file, &error);
    std::string problem = text ? "" : error;
    // Parsing without exceptions turns bad JSON into a discarded value; with no text, the null
    // value is never searched because problem is already set.
    auto json = text ? Json::parse(*text, nullptr, false) : Json();
    if (text && !json.is_object())
        problem = json.is_discarded() ? "not valid JSON" : "not a JSON object";
    // Read into a copy that is stored only when every entry is good, so a file whose second entry
    // is bad leaves all services not determined.
    auto statuses = m_statuses;
    for (size_t i = 0; problem.empty() && i < allPrivacyServices.size(); ++i) {
        auto service = allPrivacyServices[i];
        auto it = json.find(privacyServiceName(service));
        if (it == json.end())
            continue; // a service added after the file was written
        auto status = it->is_string() ? authorizationStatusFromName(it->get_ref<const std::string&>()) : std::nullopt;
        if (!status || !isValidStatus(service, *status))
            problem = "no status for " + name(service);
        else
            statuses[i] = *status;
    }
    if (problem.empty()) {
        m_statuses = statuses;
        return;
    }
    // Keep the bad file where a person can look at it, as user defaults do.
    auto aside = std::filesystem::path(m_file.string() + ".corrupt");
    std::string moveError;
    bool kept = FileManager::moveItem(m_file, aside, &moveError);
    Console::print("PrivacyStore: unable to read " + m_file.string() + " (" + problem + "), every permission not determined"
        + (kept ? "; the file was kept as " + aside.filename().string() : "; it could not be moved aside (" + moveError + ")"));
}

void PrivacyStore::save()
{
    Json json = Json::object();
    for (size_t i = 0; i < allPrivacyServices.size(); ++i)
        json[name(allPrivacyServices[i])] = name(m_statuses[i]);
    std::string error;
    bool saved = FileManager::createDirectory(m_file.parent_path(), true, &error)
        && FileManager::writeAtomically(m_file, json.dump(4) + "\n", &error);
    // Prints only at the start of a run of failures: fail, fail, succeed, fail prints two lines.
    if (!saved && !m_saveFailing)
        Console::print("PrivacyStore: unable to save " + m_file.string() + " (" + error + ")");
    m_saveFailing = !saved;
}

AuthorizationStatus PrivacyStore::authorizationStatus(PrivacyService service) const
{
    std::lock_guard lock(m_mutex);
    return m_statuses[size_t(service)];
}

bool PrivacyStore::hasAccess(PrivacyService service) const
{
    return grantsAccess(service, authorizationStatus(service));
}

void PrivacyStore::requestAuthorization(PrivacyService service, StatusCompletion completion)
{
    // The prompter is copied under the lock and called after it, because a prompter may reply at
    // once, and resolve() takes m_mutex, which is not recursive.
    std::shared_ptr<PermissionPrompter> prompter;
    {
        std::lock_guard lock(m_mutex);
        auto status = m_statuses[size_t(service)];
        if (status != AuthorizationStatus::notDetermined) {
            // complete() hands the completion to the queue, so it does not run on this thread
            // while m_mutex is held.
            complete({ std::move(completion) }, status);
            return;
        }
        if (auto open = findPrompt(service); open != m_openPrompts.end()) {
            open->waiters.push_back(std::move(completion)); // the prompt on screen answers both
            return;
        }
        prompter = m_prompter;
        // Recorded before present(), so an immediate reply finds the prompt open.
        if (prompter)
            m_openPrompts.push_back({ service, { std::move(completion) } });
    }
    if (!prompter) {
        Console::print("No permission prompter: " + name(service) + " denied");
        complete({ std::move(completion) }, AuthorizationStatus::denied);
        return;
    }
    // The reply may come long after the store is gone (a dialog left open at a reset).
    prompter->present(service, [weak = weak_from_this(), service](AuthorizationStatus answer) {
        if (auto self = weak.lock())
            self->resolve(service, answer, false);
    });
}

void PrivacyStore::requestAccess(PrivacyService service, GrantCompletion completion)
{
    requestAuthorization(service, [service, completion = std::move(completion)](AuthorizationStatus status) {
        completion(grantsAccess(service, status));
    });
}

bool PrivacyStore::setAuthorizationStatus(PrivacyService service, AuthorizationStatus status)
{
    if (!isValidStatus(service, status)) {
        Console::print("PrivacyStore: " + name(status) + " is not a status of " + name(service));
        return false;
    }
    bool changed = false;
    std::vector<StatusCompletion> waiters;
    {
        std::lock_guard lock(m_mutex);
        // The file is rewritten even when the status is unchanged, but observers hear only of a
        // real change.
        changed = m_statuses[size_t(service)] != status;
        m_statuses[size_t(service)] = status;
        save();
        auto open = findPrompt(service);
        // Setting not determined leaves an open prompt open, with its waiters.
        if (status != AuthorizationStatus::notDetermined && open != m_openPrompts.end()) {
            waiters = std::move(open->waiters);
            m_openPrompts.erase(open);
        }
    }
    if (changed)
        m_changes.notify({ service, status });
    complete(std::move(waiters), status);
    return true;
}

void PrivacyStore::setPrompter(std::shared_ptr<PermissionPrompter> prompter)
{
    std::lock_guard lock(m_mutex);
    // Only later prompts use the new prompter; a prompt already shown is still answered through
    // the old prompter's reply.
    m_prompter = std::move(prompter);
}

std::vector<PrivacyService> PrivacyStore::pendingPrompts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<PrivacyService> services;
    for (auto& prompt : m_openPrompts)
        services.push_back(prompt.service);
    return services;
}

bool PrivacyStore::answerPrompt(PrivacyService service, AuthorizationStatus answer)
{
    return resolve(service, answer, true);
}

std::vector<PrivacyStore::OpenPrompt>::iterator PrivacyStore::findPrompt(PrivacyService service)
{
    // At most one prompt per service is open, since requestAuthorization() joins an open prompt
    // instead of opening another.
    return std::find_if(m_openPrompts.begin(), m_openPrompts.end(), [&](auto& prompt) { return prompt.service == service; });
}

bool PrivacyStore::resolve(PrivacyService service, AuthorizationStatus answer, bool reportClosed)
{
    // Checked before looking for the prompt, so an invalid answer prints a line even when it comes
    // from a prompter's late reply.
    if (!isAnswer(service, answer)) {
        Console::print("PrivacyStore: " + name(answer) + " is not an answer to the " + name(service) + " prompt");
        return false;
    }
    std::vector<StatusCompletion> waiters;
    {
        std::lock_guard lock(m_mutex);
        auto open = findPrompt(service);
        if (open == m_openPrompts.end()) {
            // A prompter's late reply to a prompt the script already answered is no news.
            if (reportClosed)
                Console::print("PrivacyStore: no " + name(service) + " prompt is open");
            return false;
        }
        waiters = std::move(open->waiters);
        m_openPrompts.erase(open);
        // A prompt opens only for a not determined service, and a decided status closes it, so
        // this always changes the status and the notification below needs no check.
        m_statuses[size_t(service)] = answer;
        save();
    }
    m_changes.notify({ service, answer });
    complete(std::move(waiters), answer);
    return true;
}

void PrivacyStore::complete(std::vector<StatusCompletion> waiters, AuthorizationStatus status)
{
    for (auto& waiter : waiters)
        m_queue->async([waiter = std::move(waiter), status] { waiter(status); });
}

}
