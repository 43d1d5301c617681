#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Bundle;
}

// The client of the push-notification service, kept on the phone: it is started with the launch
// options, keeps the service's application identifier and shows the notification permission
// prompt through the platform's notification centre. It has no network: it registers nowhere,
// receives nothing and sends nothing. What it knows is recorded in the sandbox
// (Library/PushNotifications/state.json, replaced atomically on every change), so a user can read
// everything the client holds.
//
// One shared instance, as the service's library offers it. Thread-safe: the permission answer
// arrives on the privacy store's queue, and every field is guarded by one lock.
class PushNotificationClient {
public:
    using LaunchOptions = std::map<std::string, std::string>;
    using PromptCompletion = std::function<void(bool accepted)>;

    // The key of the application identifier in the bundle's information (Info.json).
    static constexpr const char* appIdInfoKey = "PushNotificationAppID";

    static PushNotificationClient& shared();

    // The application identifier the bundle's information gives; nothing when it is absent.
    static std::optional<std::string> configuredAppId(const kit::Bundle& bundle);
    // Where the client records its state, under the current sandbox root.
    static std::filesystem::path stateFilePath();

    // Absent launch options are recorded as none.
    void initialize(std::optional<LaunchOptions> launchOptions);
    // The service assigns a UUID in its 36-character text form; anything else is refused with
    // one console line and leaves the identifier as it was.
    bool setAppId(std::string_view appId);
    // Shows the notification permission prompt the first time (afterwards the stored decision
    // answers) and completes with whether notifications are allowed, on the main queue.
    void promptForPushNotifications(PromptCompletion completion);

    bool isInitialized() const;
    std::optional<std::string> appId() const;

    // A client that was never started, for tests: the next sandbox gets its own state file.
    void reset();

private:
    PushNotificationClient() = default;
    void recordAnswer(bool accepted);
    void save(); // caller holds m_mutex

    mutable std::mutex m_mutex;
    bool m_initialized { false };                  // guarded by m_mutex; written by initialize() on the main thread
    std::optional<LaunchOptions> m_launchOptions;  // guarded by m_mutex; written by initialize()
    std::optional<std::string> m_appId;            // guarded by m_mutex; written by setAppId()
    int m_permissionRequests { 0 };                // guarded by m_mutex; written by the prompt's caller
    std::optional<kit::AuthorizationStatus> m_answer; // guarded by m_mutex; written on the privacy queue, read by save()
};
