#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/PermissionPrompter.hpp"
#include "Kit/Device/PrivacyService.hpp"
#include "Kit/Foundation/ObserverList.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class DispatchQueue;

// The phone's permissions: for each service whether the user allowed it, kept in a JSON file
// (Device/privacy.json in the sandbox) that is replaced atomically on every change. A file that
// cannot be read or parsed reads as every service not determined, prints one console line and is
// moved aside (".corrupt"), as user defaults do.
//
// A request for a service never decided shows the system prompt through the installed prompter;
// the answer is stored and every request waiting on that prompt completes with it (two requests
// while the prompt is open share it). A decided service answers at once. Completions never run on
// the caller's thread: as on the platform they arrive on a background queue (the store's "privacy"
// queue), so a caller that must be on the main thread hops there itself. Without a prompter the
// request completes with denied and prints "No permission prompter: <service> denied"; the
// service stays not determined, so a host that installs a prompter later still asks.
//
// hasAccess() is what Kit enforces with: camera and microphone inputs, frame delivery and the photo
// library ask it. Thread-safe; changes() notifies on the thread that made the change.
class PrivacyStore : public std::enable_shared_from_this<PrivacyStore> {
public:
    using StatusCompletion = std::function<void(AuthorizationStatus status)>;
    using GrantCompletion = std::function<void(bool granted)>;
    struct Change {
        PrivacyService service;
        AuthorizationStatus status;
    };

    // A store over `file`, read now; the folder is made on the first write.
    static std::shared_ptr<PrivacyStore> create(std::filesystem::path file);
    ~PrivacyStore();
    PrivacyStore(const PrivacyStore&) = delete;
    PrivacyStore& operator=(const PrivacyStore&) = delete;

    AuthorizationStatus authorizationStatus(PrivacyService service) const;
    // Authorized, or limited for the photo library.
    bool hasAccess(PrivacyService service) const;

    // The photo library's call: completes with the status.
    void requestAuthorization(PrivacyService service, StatusCompletion completion);
    // The camera's and microphone's call: completes with whether access was granted.
    void requestAccess(PrivacyService service, GrantCompletion completion);

    // For tests, scripts and the settings app: any status valid for the service (limited only for
    // the photo library; anything else is refused with a console line). A decided status answers
    // an open prompt for the service.
    bool setAuthorizationStatus(PrivacyService service, AuthorizationStatus status);

    void setPrompter(std::shared_ptr<PermissionPrompter> prompter);
    // Services whose prompt is open, oldest first.
    std::vector<PrivacyService> pendingPrompts() const;
    // The user's answer to the open prompt for `service`: authorized, denied or, for the photo
    // library, limited. False with a console line when no such prompt is open or the answer is
    // not one the prompt offers.
    bool answerPrompt(PrivacyService service, AuthorizationStatus answer);

    ObserverList<Change>& changes() { return m_changes; }
    // Where completions run; tests drain it.
    DispatchQueue& completionQueue() { return *m_queue; }
    const std::filesystem::path& filePath() const { return m_file; }

private:
    struct OpenPrompt {
        PrivacyService service;
        std::vector<StatusCompletion> waiters;
    };

    explicit PrivacyStore(std::filesystem::path file);
    void load();
    void save();                                           // caller holds m_mutex
    std::vector<OpenPrompt>::iterator findPrompt(PrivacyService service); // caller holds m_mutex
    bool resolve(PrivacyService service, AuthorizationStatus answer, bool reportClosed);
    void complete(std::vector<StatusCompletion> waiters, AuthorizationStatus status);

    const std::filesystem::path m_file;
    const std::shared_ptr<DispatchQueue> m_queue;
    ObserverList<Change> m_changes;

    mutable std::mutex m_mutex;
    std::array<AuthorizationStatus, allPrivacyServices.size()> m_statuses {}; // guarded by m_mutex
    std::vector<OpenPrompt> m_openPrompts;       // guarded by m_mutex; in the order they opened
    std::shared_ptr<PermissionPrompter> m_prompter; // guarded by m_mutex
    bool m_saveFailing { false };                // guarded by m_mutex; one console line per run of failures
};

}
