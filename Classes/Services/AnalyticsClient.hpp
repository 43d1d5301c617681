#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace kit {
class Bundle;
}

// The analytics service's client, local and honest: once configured at launch it records every
// event it would send as one JSON line in the sandbox (Library/Analytics/events.jsonl), where a
// user can read all of it; it sends nothing anywhere. Events before configure() are not kept.
//
// One shared instance, as the service's library offers it. Thread-safe: one lock guards the state
// and the file's appends.
class AnalyticsClient {
public:
    struct Configuration {
        std::string applicationIdentifier; // the bundle's identifier by default
        static Configuration defaultConfiguration(const kit::Bundle& bundle);
    };

    static AnalyticsClient& shared();
    static std::filesystem::path eventsFilePath();

    // Records the "configured" event; a second call changes nothing.
    void configure(const Configuration& configuration);
    void logEvent(std::string_view name, const nlohmann::json& parameters = nlohmann::json::object());
    bool isConfigured() const;
    // Forgets the configuration: a fresh process, for tests.
    void reset();

private:
    void appendLocked(const nlohmann::json& line);

    mutable std::mutex m_mutex;
    bool m_configured { false };  // guarded by m_mutex
    std::string m_applicationIdentifier; // guarded by m_mutex
};
