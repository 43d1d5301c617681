// The recording's room on the disk: a recording is stopped while its movie can still be finished
// whole, rather than run into a full disk that would tear its last fragment and fail the writes
// of everything else (the defaults, the library's catalog, the thumbnail).
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Volume.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/Writer/OutputSettings.hpp"

namespace {

// What a recording must leave free beyond its movie's own size (which finishing it takes again,
// as the finished movie is a copy): the seconds the recording goes on until the next check, at
// the movie's rate with room to spare, and what the library's catalog, the thumbnail and the
// defaults write after it.
constexpr uint64_t fixedMarginBytes = 2 * 1024 * 1024;
constexpr double marginSeconds = 3;
constexpr int64_t defaultBitRate = 10'500'000;

uint64_t marginBytes(const kit::OutputSettings& videoSettings)
{
    double bitRate = defaultBitRate;
    auto compression = videoSettings.find(kit::SettingKey::videoCompressionProperties);
    if (compression != videoSettings.end() && compression->second.dictionary()) {
        auto& properties = *compression->second.dictionary();
        if (auto rate = properties.find(kit::SettingKey::averageBitRate); rate != properties.end() && rate->second.number() > 0)
            bitRate = *rate->second.number();
    }
    return fixedMarginBytes + uint64_t(bitRate / 8 * marginSeconds);
}

}

void CaptureCamViewController::checkRecordingSpace()
{
    auto recorder = movieRecorder();
    auto url = recorder && recorder->isRecording() ? recorder->outputURL() : std::nullopt;
    if (!url)
        return;
    auto available = kit::Volume::availableCapacity(url->path());
    uint64_t written = kit::FileManager::fileSize(url->path()).value_or(0);
    if (!available || *available >= written + marginBytes(recorder->videoSettings()))
        return;
    m_dataOutputQueue->async([weak = weakSelf(), recorder] {
        if (auto self = weak.lock())
            self->stopRecordingForSpace(recorder);
    });
}

// On the data output queue, as the stop button's toggle: only the recording that ran short, once.
void CaptureCamViewController::stopRecordingForSpace(const std::shared_ptr<MovieRecorder>& recorder)
{
    if (movieRecorder() != recorder || !recorder->isRecording())
        return;
    kit::Console::print("Recording stopped: the disk is almost full");
    onMainQueue([](CaptureCamViewController& self) { self.showStoppedRecording(); });
    finishAndSave(recorder, false);
    onMainQueue([](CaptureCamViewController& self) {
        self.updateRecordButton();
        self.showRecordingSpaceAlert();
    });
}

void CaptureCamViewController::showRecordingSpaceAlert()
{
    auto alert = std::make_shared<kit::AlertController>("Recording Stopped",
        "There is not enough storage left to go on recording. " + kit::Bundle::main().applicationName() + " kept the movie recorded so far.",
        kit::AlertController::Style::alert);
    alert->addAction(kit::AlertAction("OK", kit::AlertAction::Style::cancel));
    present(alert, true);
}
