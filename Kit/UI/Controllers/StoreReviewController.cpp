/*
 * Keeps the dates of shown review prompts, in seconds since 1970, in a JSON file under the
 * sandbox's Library directory. A request for a window scene reads that file, keeps the dates of
 * the last 365 days and, if fewer than promptsPerYear remain, appends the current time, rewrites
 * the file and calls the installed handler. Since the file is rewritten from the filtered list,
 * older dates are dropped from it. The handler is one process-wide function that setPromptHandler
 * replaces.
 */
#include "Kit/UI/Controllers/StoreReviewController.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/UI/Application/WindowScene.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace kit {

namespace {

constexpr double secondsPerYear = 365 * 24 * 3600.0;

std::filesystem::path promptLogPath()
{
    return Sandbox::directory("Library") / "StoreReview.json";
}

double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A missing or unreadable log counts as no prompt shown yet.
std::vector<double> readPromptDates()
{
    std::vector<double> dates;
    auto text = FileManager::contentsOfFile(promptLogPath());
    if (!text)
        return dates;
    // Parsing with exceptions off yields a discarded value for bad text, which the object check
    // below rejects; non-number entries are skipped.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object() || !json.contains("prompts") || !json["prompts"].is_array())
        return dates;
    for (auto& date : json["prompts"]) {
        if (date.is_number())
            dates.push_back(date.get<double>());
    }
    return dates;
}

std::function<void()>& promptHandler()
{
    static std::function<void()> handler;
    return handler;
}

}

std::vector<double> StoreReviewController::recentPromptDates()
{
    double yearAgo = secondsSince1970() - secondsPerYear;
    auto dates = readPromptDates();
    // A date exactly 365 days old is dropped, so its slot is free again.
    std::erase_if(dates, [&](double date) { return date <= yearAgo; });
    std::sort(dates.begin(), dates.end());
    return dates;
}

void StoreReviewController::requestReviewInScene(const std::shared_ptr<Scene>& scene)
{
    if (!std::dynamic_pointer_cast<WindowScene>(scene))
        return;
    auto dates = recentPromptDates();
    // With three recent dates, the request is silently ignored and nothing is written.
    if (dates.size() >= promptsPerYear)
        return;
    dates.push_back(secondsSince1970());
    std::string error;
    // A failed write is only logged; the handler still runs, but this prompt will not be counted
    // once the process restarts.
    if (!FileManager::writeAtomically(promptLogPath(), nlohmann::json { { "prompts", dates } }.dump(), &error))
        Console::print("Could not record the review prompt: " + error);
    if (promptHandler())
        promptHandler()();
}

void StoreReviewController::setPromptHandler(std::function<void()> handler)
{
    promptHandler() = std::move(handler);
}

}
