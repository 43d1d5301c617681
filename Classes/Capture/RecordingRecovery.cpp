/*
 * Scans the temporary folder, on a queue of its own, for movies that recordings left behind and
 * sorts each by what the movie recovery library finds. Photo-recording leftovers, hopeless files
 * and copies from a cut-short finish are removed. Finished movies are moved into the photo
 * library, and unfinished ones are first repaired in place. Without library access, every movie
 * stays where it is and is listed as waiting. The outcome is gathered in a Report, printed as one
 * console line, passed to the completion on the recovery queue and then posted as a notification
 * on the main queue.
 */
#include "Classes/Capture/RecordingRecovery.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/AssetResourceCreationOptions.hpp"
#include "Kit/Photos/AssetResourceType.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Writer/MovieRecovery.hpp"

#include <algorithm>
#include <future>

namespace {

using Outcome = kit::MovieRecovery::Outcome;

// The writer's movies: "<UUID>.MOV", never the hidden files a finishing movie passes through.
bool isMovieName(const std::filesystem::path& path)
{
    // The extension comparison is case-sensitive, so "a.mov" is not taken.
    auto name = path.filename().string();
    return !name.starts_with(".") && path.extension() == ".MOV";
}

constexpr const char* photoRecordingReason = "a photo's moment of recording";
constexpr const char* unfinishedCopyReason = "the copy of a finish that was cut short";

// Removes a leftover that no live process is writing, and notes it; one in use is left alone.
void removeLeftover(const std::filesystem::path& path, const std::string& why, RecordingRecovery::Report& report)
{
    // Any other outcome, such as a file still in use, adds nothing to the report.
    auto result = kit::MovieRecovery::removeLeftover(path);
    if (result.outcome == Outcome::removed)
        report.removed.push_back({ path.filename().string(), why });
    else if (result.outcome == Outcome::failed)
        report.failed.push_back({ path.filename().string(), "could not be removed: " + result.reason });
}

void removeUnfinishedCopy(const std::filesystem::path& path, RecordingRecovery::Report& report)
{
    auto result = kit::MovieRecovery::removeUnfinishedCopy(path);
    if (result.outcome == Outcome::removed)
        report.removed.push_back({ path.filename().string(), unfinishedCopyReason });
    else if (result.outcome == Outcome::failed)
        report.failed.push_back({ path.filename().string(), "could not be removed: " + result.reason });
}

// {"A.MOV", "B.MOV"} gives "A.MOV, B.MOV"; an empty list gives "".
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool hasPhotoLibraryAccess()
{
    // The library's answer comes on the privacy store's queue, never on this one.
    auto answer = std::make_shared<std::promise<kit::AuthorizationStatus>>();
    // The promise is shared, so it lives as long as the callback holds it.
    kit::PhotoLibrary::requestAuthorization([answer](kit::AuthorizationStatus status) { answer->set_value(status); });
    // Blocks the recovery queue until the answer arrives.
    auto status = answer->get_future().get();
    // Limited access keeps a movie out, as it does a recording's own save.
    return status == kit::AuthorizationStatus::authorized;
}

// Moves a finished movie into the library; the library's error text when it could not.
std::optional<std::string> moveIntoLibrary(const std::filesystem::path& path)
{
    std::string error;
    // shouldMoveFile takes the file out of tmp/ on success, so a later start does not find it
    // again.
    bool saved = kit::PhotoLibrary::shared()->performChangesAndWait(
        [url = kit::URL::fileURL(path)] {
            kit::AssetCreationRequest::creationRequestForAsset()->addResource(kit::AssetResourceType::video, url, { .shouldMoveFile = true });
        },
        &error);
    if (saved)
        return std::nullopt;
    // An empty error text gets a fallback, so the report never shows an empty reason.
    return error.empty() ? "the photo library refused it" : error;
}

}

void RecordingRecovery::start(Completion completion, std::optional<std::set<std::string>> only)
{
    auto folder = kit::Sandbox::temporaryDirectory();
    auto queue = kit::DispatchQueue::create("recording recovery");
    // The task keeps its queue until it has run; a queue may end on its own thread.
    queue->async([queue, folder, only = std::move(only), completion = std::move(completion)] {
        // The completion and the notification receive the same report.
        auto report = recoverMovies(folder, only);
        if (completion)
            completion(report);
        // The report is a copy of its own, handed to the main queue whole.
        kit::DispatchQueue::main()->async([report] {
            kit::NotificationCenter::defaultCenter().post(didFinishNotification, nullptr, { { reportKey, report } });
        });
    });
}

RecordingRecovery::Report RecordingRecovery::recoverMovies(const std::filesystem::path& folder, const std::optional<std::set<std::string>>& only)
{
    Report report;
    std::vector<std::filesystem::path> unfinished;
    std::vector<std::filesystem::path> finished;
    // By name, so that a line names the same movies in the same order at every start.
    auto paths = kit::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::filesystem::path> {});
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        // only holds file names, not paths; directories are always skipped.
        if (kit::FileManager::isDirectory(path) || (only && !only->contains(path.filename().string())))
            continue;
        // Checked before isMovieName, because its extension is ".finishing" and would be skipped
        // there.
        if (kit::MovieRecovery::recordingOfCopy(path) && path.filename().string().ends_with(".MOV.finishing")) {
            removeUnfinishedCopy(path, report);
            continue;
        }
        if (!isMovieName(path))
            continue;
        // Handled before inspect, so a photo's recording never reaches the library.
        if (MovieRecorder::isPhotoRecordingName(path.filename().string())) {
            removeLeftover(path, photoRecordingReason, report);
            continue;
        }
        // Kept outcomes are tested before isHopeless; any outcome not matched, such as in use,
        // leaves the file unreported.
        auto found = kit::MovieRecovery::inspect(path);
        if (found.outcome == Outcome::unfinished)
            unfinished.push_back(path);
        else if (found.outcome == Outcome::finished)
            finished.push_back(path);
        else if (kit::MovieRecovery::isHopeless(found))
            removeLeftover(path, found.reason, report);
        else if (found.outcome == Outcome::unreadable || found.outcome == Outcome::failed)
            report.failed.push_back({ path.filename().string(), found.reason });
    }
    // Only a movie worth saving asks for the library, so that an ordinary start shows no prompt;
    // a finished movie's own save asked already.
    bool access = unfinished.empty() ? kit::PhotoLibrary::authorizationStatus() == kit::AuthorizationStatus::authorized : hasPhotoLibraryAccess();
    // When only finished movies exist, the status is read without asking, so no prompt appears.
    // Without access both lists go to waitingAccess and are cleared, so the loops below do
    // nothing.
    if (!access) {
        for (const auto* kept : { &unfinished, &finished }) {
            for (const auto& path : *kept)
                report.waitingAccess.push_back(path.filename().string());
        }
        unfinished.clear();
        finished.clear();
    }
    for (const auto& path : finished) {
        if (auto error = moveIntoLibrary(path))
            report.failed.push_back({ path.filename().string(), "not saved: " + *error });
        else
            report.saved.push_back(path.filename().string());
    }
    for (const auto& path : unfinished) {
        // Repairs the file where it lies; only a recovered result goes on to the library.
        auto result = kit::MovieRecovery::recoverInPlace(path);
        if (result.outcome == Outcome::inUse || result.outcome == Outcome::finished)
            continue; // its own process finished it meanwhile
        // The file is left in tmp/ with the library's reason.
        if (result.outcome != Outcome::recovered) {
            report.failed.push_back({ path.filename().string(), result.reason });
            continue;
        }
        // "finished, but not saved" marks a movie that was repaired but not moved.
        if (auto error = moveIntoLibrary(path))
            report.failed.push_back({ path.filename().string(), "finished, but not saved: " + *error });
        else
            report.recovered.push_back(path.filename().string());
    }
    report.consoleLine = consoleLine(report);
    // Nothing is printed when the scan found nothing.
    if (!report.consoleLine.empty())
        kit::Console::print(report.consoleLine);
    return report;
}

// Parts follow a fixed order. For example, one recovered "A.MOV" and one removed "B.photo.MOV"
// give "Recording recovery: recovered A.MOV into the photo library; removed B.photo.MOV (a photo's
// moment of recording)".
std::string RecordingRecovery::consoleLine(const Report& report)
{
    std::vector<std::string> parts;
    if (!report.recovered.empty())
        parts.push_back("recovered " + joined(report.recovered) + " into the photo library");
    if (!report.saved.empty())
        parts.push_back("saved " + joined(report.saved) + ", which waited in tmp/, into the photo library");
    if (!report.waitingAccess.empty())
        parts.push_back(joined(report.waitingAccess) + " left in tmp/ until the photo library may be used");
    if (!report.failed.empty()) {
        std::vector<std::string> failures;
        for (const auto& failure : report.failed)
            failures.push_back(failure.fileName + " (" + failure.reason + ")");
        parts.push_back("could not recover " + joined(failures) + ", left in tmp/");
    }
    if (!report.removed.empty()) {
        std::vector<std::string> removed;
        for (const auto& leftover : report.removed)
            removed.push_back(leftover.fileName + " (" + leftover.reason + ")");
        parts.push_back("removed " + joined(removed));
    }
    // An empty report yields an empty line, which recoverMovies takes as "print nothing".
    if (parts.empty())
        return {};
    std::string line = "Recording recovery: ";
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i ? "; " : "") + parts[i];
    return line;
}
