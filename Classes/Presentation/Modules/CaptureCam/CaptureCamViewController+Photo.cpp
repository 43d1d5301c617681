#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Services/CameraManager.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/Timer.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Photos/SavedPhotosAlbum.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Views/ImageView.hpp"

namespace {

// How long the shutter stays black, how long it then takes to open (a step each screen frame),
// and how long a photo's own recording runs. Black for a single frame alone is too short to see.
constexpr double shutterSeconds = 0.04;
constexpr double shutterOpeningSeconds = 0.25;
constexpr double shutterStepSeconds = 1.0 / 60;
constexpr double photoRecordingSeconds = 1.2;

}

// A photo is the next composed frame that reaches a recorder. While the user records, that is
// their recording's next frame; otherwise a recording of the photo's own runs for a moment.
void CaptureCamViewController::photoTapped(kit::Button&)
{
    kit::ImpactFeedbackGenerator(kit::ImpactFeedbackGenerator::Style::medium).impactOccurred();
    flashShutter();

    if (auto recorder = movieRecorder(); recorder && recorder->isRecording()) {
        setWantPhotoFrame(true);
        return;
    }
    startPhotoRecording();
}

// The shutter closes at once and opens by fading. Its alpha follows the clock rather than counting
// steps, so a late or skipped step never makes it open slower; a second photo closes it again.
void CaptureCamViewController::flashShutter()
{
    auto shutter = shutterView.lock();
    if (!shutter)
        return;
    if (auto opening = m_shutterTimer.lock())
        opening->invalidate();
    shutter->setBackgroundColor(kit::Color::black());
    shutter->setAlpha(1);
    auto clock = kit::Clock::current();
    auto closedAt = clock->now();
    m_shutterTimer = kit::Timer::scheduledTimer(kit::Clock::seconds(shutterStepSeconds), true,
        [weak = std::weak_ptr(shutter), clock, closedAt](kit::Timer& timer) {
            auto view = weak.lock();
            double opening = kit::Clock::toSeconds(clock->now() - closedAt) - shutterSeconds;
            if (!view || opening >= shutterOpeningSeconds) {
                if (view) {
                    view->setBackgroundColor(kit::Color::clear());
                    view->setAlpha(1);
                }
                timer.invalidate();
                return;
            }
            view->setAlpha(opening <= 0 ? 1 : 1 - opening / shutterOpeningSeconds);
        });
}

// The photo's recording has a recorder of its own, so it never ends, deletes or holds up a
// recording the user starts meanwhile; it takes no background task, and its movie is never kept
// (its file is named as a photo's, so that recovery after a crash throws it away too).
// A second photo within the moment replaces it with a fresh one, so each runs its full moment.
void CaptureCamViewController::startPhotoRecording()
{
    auto audioSettings = makeAudioSettings();
    if (!audioSettings) {
        kit::Console::print("Could not create audio settings");
        return;
    }
    auto videoSettings = makeVideoSettings();
    if (!videoSettings) {
        kit::Console::print("Could not create video settings");
        return;
    }
    auto videoTransform = makeVideoTransform();
    if (!videoTransform) {
        kit::Console::print("Could not create video transform");
        return;
    }

    auto recorder = std::make_shared<MovieRecorder>(std::move(*audioSettings), std::move(*videoSettings), *videoTransform, MovieRecorder::Purpose::photo);
    recorder->beginRecording();
    discardPhotoRecording(m_photoRecorder.load());
    m_photoRecorder.store(recorder);
    setWantPhotoFrame(true);

    kit::DispatchQueue::main()->asyncAfter(kit::Clock::seconds(photoRecordingSeconds), [weak = weakSelf(), recorder] {
        if (auto self = weak.lock())
            self->discardPhotoRecording(recorder);
    });
}

void CaptureCamViewController::discardPhotoRecording(const std::shared_ptr<MovieRecorder>& recorder)
{
    if (!recorder || !m_photoRecorder.compareExchange(recorder, nullptr))
        return;
    recorder->finishRecording([](const kit::URL& url) {
        removeMovieFile(url, kit::Application::invalidBackgroundTaskIdentifier);
    });
}

// A refused library shows its alert and keeps neither the photo nor its thumbnail.
void CaptureCamViewController::savePhoto(const std::shared_ptr<const kit::Image>& image)
{
    if (!image)
        return;
    m_cameraManager->checkPhotoLibraryAuthorization([weak = weakSelf(), image](bool authorized) {
        auto self = weak.lock();
        if (self && authorized)
            self->showPhoto(image);
    });
}

void CaptureCamViewController::showPhoto(const std::shared_ptr<const kit::Image>& image)
{
    m_documentManager.saveThumbnail(image);
    // Nobody waits for the album; a photo it could not take is still said.
    kit::imageWriteToSavedPhotosAlbum(image, [](std::optional<std::string> error) {
        if (error)
            kit::Console::print("Could not save the photo to the photo library: " + *error);
    });
    if (auto imageView = lastImageView.lock())
        imageView->setImage(m_documentManager.loadThumbnail());
}

void CaptureCamViewController::lastPhotoTapped(kit::TapGestureRecognizer&)
{
    if (auto url = kit::URL::fromString("photos-redirect://"))
        kit::Application::shared().openURL(*url);
}
