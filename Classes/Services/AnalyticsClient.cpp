/*
 * Implements the local analytics log. configure() sets the identifier and writes the first line,
 * and logEvent() appends only after that. Every write goes through appendLocked while the caller
 * holds m_mutex.
 */
#include "Classes/Services/AnalyticsClient.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/Sandbox.hpp"

#include <chrono>
#include <fstream>

AnalyticsClient::Configuration AnalyticsClient::Configuration::defaultConfiguration(const kit::Bundle& bundle)
{
    // A bundle without an identifier yields an empty one rather than failing.
    return { bundle.bundleIdentifier().value_or("") };
}

AnalyticsClient& AnalyticsClient::shared()
{
    static AnalyticsClient client;
    return client;
}

std::filesystem::path AnalyticsClient::eventsFilePath()
{
    return kit::Sandbox::directory("Library/Analytics") / "events.jsonl";
}

void AnalyticsClient::configure(const Configuration& configuration)
{
    std::lock_guard lock(m_mutex);
    // A repeat call keeps the first identifier and writes no second "configured" line.
    if (m_configured)
        return;
    m_configured = true;
    m_applicationIdentifier = configuration.applicationIdentifier;
    appendLocked({ { "event", "configured" }, { "parameters", nlohmann::json::object() } });
}

void AnalyticsClient::logEvent(std::string_view name, const nlohmann::json& parameters)
{
    std::lock_guard lock(m_mutex);
    if (m_configured)
        appendLocked({ { "event", name }, { "parameters", parameters } });
}

bool AnalyticsClient::isConfigured() const
{
    std::lock_guard lock(m_mutex);
    return m_configured;
}

void AnalyticsClient::reset()
{
    std::lock_guard lock(m_mutex);
    // Only the in-memory state is forgotten; the events file stays as it is.
    m_configured = false;
    m_applicationIdentifier.clear();
}

// One line an event, appended and flushed: a line is whole or missing, never half of two.
void AnalyticsClient::appendLocked(const nlohmann::json& event)
{
    auto line = event;
    // "application" and "time" overwrite any keys of the same name in the event; the time is
    // seconds since the epoch as a double.
    line["application"] = m_applicationIdentifier;
    line["time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto path = eventsFilePath();
    std::ofstream file(path, std::ios::app | std::ios::binary);
    // Indent -1 keeps each event on one line, and the replace handler substitutes invalid UTF-8
    // instead of throwing.
    file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    file.flush();
    // A failed write is only printed, and the event is lost.
    if (!file)
        kit::Console::print("Analytics: unable to write " + path.string());
}
