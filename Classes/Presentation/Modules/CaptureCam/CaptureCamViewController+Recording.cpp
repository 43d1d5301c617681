/*
 * Records movies from the capture outputs and saves them to the photo library. A tap disables the
 * record button and moves to the data output queue, where toggleRecording either builds a
 * MovieRecorder from the audio settings, video settings and orientation transform, or finishes the
 * current one and hands its file to saveMovie. saveMovie checks that the movie is whole, asks for
 * photo library access, moves the file into the library and ends the recording's background task.
 * The task identifier lives in the atomic m_backgroundRecordingID and is always taken out by
 * exchange, so each task is handed to exactly one owner that ends it. UI work goes back through
 * onMainQueue, which holds the controller only weakly.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/WaitingRecordings.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureInputPort.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/Scene.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/Writer/MovieRecovery.hpp"

#include <numbers>

namespace {

using BackgroundTaskIdentifier = kit::Application::BackgroundTaskIdentifier;
// Audio and video recommendations are both asked for this one container type, so they describe the
// same file.
constexpr auto movieFileType = kit::AssetWriter::FileType::quickTimeMovie;

// The two outputs' dictionaries compared as objects: same keys, equal values, except the entries
// named in `ignored`.
template<typename Output, typename Recommend>
std::optional<kit::OutputSettings> equalRecommendations(const Output& back, const Output& front, Recommend recommend, const char* backFailure, const char* frontFailure, const char* unequal, std::initializer_list<const char*> ignored = {})
{
    // A null output counts as a failed recommendation. The back side is checked first, so when
    // both fail only the back message prints.
    auto backSettings = back ? recommend(*back) : std::nullopt;
    if (!backSettings) {
        kit::Console::print(backFailure);
        return std::nullopt;
    }
    auto frontSettings = front ? recommend(*front) : std::nullopt;
    if (!frontSettings) {
        kit::Console::print(frontFailure);
        return std::nullopt;
    }
    // The lambda takes its settings by value, so erasing the ignored keys never touches
    // backSettings.
    auto compared = [&](kit::OutputSettings settings) {
        for (auto* key : ignored)
            settings.erase(key);
        return settings;
    };
    if (compared(*backSettings) != compared(*frontSettings)) {
        kit::Console::print(unequal);
        return std::nullopt;
    }
    // The back settings are returned whole, with the ignored entries still in them.
    return backSettings;
}

// The landscape cases cross over, so a device in landscapeLeft records as landscapeRight. Flat and
// unknown orientations fall back to portrait.
kit::CaptureVideoOrientation targetVideoOrientation(kit::DeviceOrientation orientation)
{
    switch (orientation) {
    case kit::DeviceOrientation::portraitUpsideDown:
        return kit::CaptureVideoOrientation::portraitUpsideDown;
    case kit::DeviceOrientation::landscapeLeft:
        return kit::CaptureVideoOrientation::landscapeRight;
    case kit::DeviceOrientation::landscapeRight:
        return kit::CaptureVideoOrientation::landscapeLeft;
    case kit::DeviceOrientation::portrait:
    case kit::DeviceOrientation::unknown:
    case kit::DeviceOrientation::faceUp:
    case kit::DeviceOrientation::faceDown:
        return kit::CaptureVideoOrientation::portrait;
    }
    // Reached only for a value outside the listed enumerators.
    return kit::CaptureVideoOrientation::portrait;
}

// The invalid identifier means no task was begun, for example where multitasking is unsupported.
// Callers can therefore pass whatever exchange returned without checking it first.
void endBackgroundTask(BackgroundTaskIdentifier task)
{
    if (task != kit::Application::invalidBackgroundTaskIdentifier)
        kit::Application::shared().endBackgroundTask(task);
}

}

// shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the controller.
std::weak_ptr<CaptureCamViewController> CaptureCamViewController::weakSelf()
{
    return std::static_pointer_cast<CaptureCamViewController>(shared_from_this());
}

void CaptureCamViewController::onMainQueue(std::function<void(CaptureCamViewController&)> work)
{
    // The queued block holds only a weak reference, so work for a controller that has gone is
    // dropped and never keeps it alive.
    kit::DispatchQueue::main()->async([weak = weakSelf(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

void CaptureCamViewController::showStoppedRecording()
{
    stopTimer();
    if (auto imageView = lastImageView.lock())
        imageView->setImage(m_documentManager.loadThumbnail());
}

void CaptureCamViewController::setRecordButtonImage(const char* name)
{
    if (auto button = recordButton.lock())
        button->setImage(kit::ImageAssets::named(name, kit::Bundle::main()), kit::ControlState::normal);
}

// The button stays disabled until updateRecordButton runs after the toggle, so taps in between do
// nothing.
void CaptureCamViewController::recordTapped(kit::Button& sender)
{
    sender.setEnabled(false);
    kit::ImpactFeedbackGenerator(kit::ImpactFeedbackGenerator::Style::light).impactOccurred();
    // Toggling runs on the same queue as the sample buffer delegates, so starting and stopping are
    // ordered against the frames the recorder receives.
    m_dataOutputQueue->async([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->toggleRecording();
    });
}

void CaptureCamViewController::toggleRecording()
{
    auto recorder = movieRecorder();
    // With no recorder, or one that is not recording, the tap starts a recording.
    if (recorder && recorder->isRecording()) {
        onMainQueue([](CaptureCamViewController& self) {
            self.showStoppedRecording();
            // The review request goes only to the first foreground-active scene. With none active,
            // no request is made.
            for (auto& scene : kit::Application::shared().connectedScenes()) {
                if (scene->activationState() == kit::Scene::ActivationState::foregroundActive) {
                    kit::StoreReviewController::requestReviewInScene(scene);
                    break;
                }
            }
        });
        // false means the save callback keeps the controller only weakly.
        finishAndSave(recorder, false);
    } else {
        startRecording();
    }
    // Queued after the other main-queue work, so the image matches the new recorder state and the
    // button is enabled again.
    onMainQueue([](CaptureCamViewController& self) { self.updateRecordButton(); });
}

// A start that cannot record ends its background task at once: no movie will be saved to end it.
void CaptureCamViewController::startRecording()
{
    BackgroundTaskIdentifier task = kit::Application::invalidBackgroundTaskIdentifier;
    if (kit::Device::current().isMultitaskingSupported())
        task = kit::Application::shared().beginBackgroundTask("recording");
    // Any task still stored from an earlier start is ended here, so at most one task is ever
    // stored.
    endBackgroundTask(m_backgroundRecordingID.exchange(task));

    auto audioSettings = makeAudioSettings();
    // Each failed setting ends the task begun just above, because no recording will reach
    // finishAndSave to end it. The same holds for video settings and the transform.
    if (!audioSettings) {
        kit::Console::print("Could not create audio settings");
        endBackgroundTask(m_backgroundRecordingID.exchange(kit::Application::invalidBackgroundTaskIdentifier));
        return;
    }
    auto videoSettings = makeVideoSettings();
    if (!videoSettings) {
        kit::Console::print("Could not create video settings");
        endBackgroundTask(m_backgroundRecordingID.exchange(kit::Application::invalidBackgroundTaskIdentifier));
        return;
    }
    auto videoTransform = makeVideoTransform();
    if (!videoTransform) {
        kit::Console::print("Could not create video transform");
        endBackgroundTask(m_backgroundRecordingID.exchange(kit::Application::invalidBackgroundTaskIdentifier));
        return;
    }

    auto recorder = std::make_shared<MovieRecorder>(std::move(*audioSettings), std::move(*videoSettings), *videoTransform);
    // The recorder is stored before it begins, so movieRecorder() returns it even if beginning
    // fails. The next toggle then finds it not recording and starts afresh.
    setMovieRecorder(recorder);
    recorder->beginRecording();
    if (!recorder->isRecording())
        endBackgroundTask(m_backgroundRecordingID.exchange(kit::Application::invalidBackgroundTaskIdentifier));
    onMainQueue([](CaptureCamViewController& self) { self.startTimer(); });
    m_wantVideoFrame.store(true);
}

// Finishes a recording and saves its movie with the background task it began with, taken now so
// that a recording started before the save completes keeps its own.
void CaptureCamViewController::finishAndSave(const std::shared_ptr<MovieRecorder>& recorder, bool holdController)
{
    // A recorder that never started or has already finished is ignored, and the stored task is
    // left in place.
    if (!recorder || !recorder->isRecording())
        return;
    // The task is taken out here, so a new startRecording cannot end it by exchanging in its own
    // task.
    auto task = m_backgroundRecordingID.exchange(kit::Application::invalidBackgroundTaskIdentifier);
    auto weak = weakSelf();
    // The strong pointer is captured only for its lifetime: with holdController, the controller
    // lives until the save finishes.
    auto strong = holdController ? weak.lock() : nullptr;
    recorder->finishRecording([weak, strong, task, holdController](const kit::URL& url) {
        saveMovie(url, weak, task, holdController);
    });
}

// With no recorder yet, the button is enabled but its image is left unchanged.
void CaptureCamViewController::updateRecordButton()
{
    auto button = recordButton.lock();
    if (!button)
        return;
    button->setEnabled(true);
    if (auto recorder = movieRecorder())
        setRecordButtonImage(recorder->isRecording() ? "stopRecord" : "startRecord");
}

// Both microphones must recommend identical settings; no key is ignored.
std::optional<kit::OutputSettings> CaptureCamViewController::makeAudioSettings() const
{
    return equalRecommendations(m_backMicrophoneAudioDataOutput, m_frontMicrophoneAudioDataOutput,
        [](const kit::AudioDataOutput& output) { return output.recommendedAudioSettingsForAssetWriter(movieFileType); },
        "Could not get back microphone audio settings", "Could not get front microphone audio settings",
        "Front and back microphone audio settings are not equal. Check your AVCaptureAudioDataOutput configuration.");
}

// The compression properties (bit rate, expected frame rate, key-frame interval) follow each
// camera's frame rate, and the back camera runs slower for good once pressure throttled it: they
// are left out of the comparison, or no movie could be recorded after the phone once got warm.
// The movie takes the back camera's, as it always does.
std::optional<kit::OutputSettings> CaptureCamViewController::makeVideoSettings() const
{
    return equalRecommendations(m_backCameraVideoDataOutput, m_frontCameraVideoDataOutput,
        [](const kit::VideoDataOutput& output) { return output.recommendedVideoSettingsForAssetWriter(movieFileType); },
        "Could not get back camera video settings", "Could not get front camera video settings",
        "Front and back camera video settings are not equal. Check your AVCaptureVideoDataOutput configuration.",
        { kit::SettingKey::videoCompressionProperties });
}

// Always from the back camera's connection, also while the front camera is full-screen: both
// data connections are portrait, so either gives the same turn.
std::optional<kit::AffineTransform> CaptureCamViewController::makeVideoTransform() const
{
    auto connection = m_backCameraVideoDataOutput->connectionWithMediaType(kit::MediaType::video);
    // A missing connection leaves startRecording with no transform, so no recording begins.
    if (!connection) {
        kit::Console::print("Could not find the back and front camera video connections");
        return std::nullopt;
    }
    // For example, a device in landscapeLeft gives the target landscapeRight.
    return orientationTransform(*connection, targetVideoOrientation(kit::Device::current().orientation()));
}

// The camera position is read from the connection's first input port. Without a video device
// there, the identity is returned and the movie is recorded unturned.
kit::AffineTransform CaptureCamViewController::orientationTransform(const kit::CaptureConnection& connection, kit::CaptureVideoOrientation target)
{
    auto& ports = connection.inputPorts();
    auto input = ports.empty() ? nullptr : std::dynamic_pointer_cast<kit::CaptureDeviceInput>(ports.front()->input());
    if (!input || !input->device()->hasMediaType(kit::MediaType::video)) {
        kit::Console::print("Video data output's video connection does not have a video device");
        return kit::AffineTransform::identity();
    }
    auto position = input->device()->position();
    double from = rotationAngle(connection.videoOrientation(), position);
    double to = rotationAngle(target, position);
    // Back camera, portrait connection (0) to landscapeRight (−π/2): the rotation is −π/2. Front
    // camera: π to −π/2 gives −3π/2, the same turn as π/2.
    return kit::AffineTransform::rotation(to - from);
}

// For the front camera the two portrait angles are swapped by π. The landscape angles are the same
// for both positions.
double CaptureCamViewController::rotationAngle(kit::CaptureVideoOrientation orientation, kit::CaptureDevicePosition position)
{
    bool front = position == kit::CaptureDevicePosition::front;
    switch (orientation) {
    case kit::CaptureVideoOrientation::portrait:
        return front ? std::numbers::pi : 0;
    case kit::CaptureVideoOrientation::portraitUpsideDown:
        return front ? 0 : std::numbers::pi;
    case kit::CaptureVideoOrientation::landscapeRight:
        return -std::numbers::pi / 2;
    case kit::CaptureVideoOrientation::landscapeLeft:
        return std::numbers::pi / 2;
    }
    return 0;
}

// A refused or failed save leaves the movie in tmp/ and ends the recording's background task: the
// file is kept for the user, the application is not kept awake for it.
void CaptureCamViewController::saveMovie(const kit::URL& url, std::weak_ptr<CaptureCamViewController> controller, BackgroundTaskIdentifier backgroundTask, bool holdController)
{
    // held is locked before the expiry check, so with holdController the controller stays alive
    // through every callback below.
    auto held = holdController ? controller.lock() : nullptr;
    // If the controller has gone, the movie stays where it was written and only the task is ended.
    if (controller.expired()) {
        endBackgroundTask(backgroundTask);
        return;
    }
    // A writer that failed (a disk that filled all the same) leaves its movie unfinished, its last
    // fragment maybe torn: the next start's recovery finishes it whole, once there is room.
    if (kit::MovieRecovery::inspect(url.path()).outcome == kit::MovieRecovery::Outcome::unfinished) {
        kit::Console::print("The movie could not be finished; it stays in tmp/ for the next start to recover");
        endBackgroundTask(backgroundTask);
        return;
    }
    kit::PhotoLibrary::requestAuthorization([url, controller, held, backgroundTask](kit::AuthorizationStatus status) {
        if (status != kit::AuthorizationStatus::authorized) {
            // A recording that got no frame leaves no movie to wait.
            bool kept = kit::FileManager::fileExists(url.path());
            // Only the file name crosses to the main queue, and m_waitingRecordings is changed
            // only there.
            kit::DispatchQueue::main()->async([controller, kept, name = url.lastPathComponent()] {
                auto self = controller.lock();
                if (!self)
                    return;
                if (kept && self->m_waitingRecordings)
                    self->m_waitingRecordings->add(name);
                self->showPhotoLibraryDeniedAlert();
            });
            // The task ends at once; it does not wait for the alert.
            endBackgroundTask(backgroundTask);
            return;
        }
        auto library = kit::PhotoLibrary::shared();
        library->performChanges(
            [url] {
                kit::AssetResourceCreationOptions options;
                // The library moves the file out of tmp/, so after success there is usually
                // nothing left for removeMovieFile to delete.
                options.shouldMoveFile = true;
                kit::AssetCreationRequest::creationRequestForAsset()->addResource(kit::AssetResourceType::video, url, options);
            },
            [url, controller, held, backgroundTask](bool success, const std::optional<std::string>& error) {
                if (!success) {
                    // A missing error is printed as "nil".
                    kit::Console::print(kit::Bundle::main().applicationName() + " couldn't save the movie to your photo library: " + error.value_or("nil"));
                    kit::DispatchQueue::main()->async([controller, name = url.lastPathComponent()] {
                        auto self = controller.lock();
                        if (self && self->m_waitingRecordings)
                            self->m_waitingRecordings->add(name);
                    });
                    endBackgroundTask(backgroundTask);
                    return;
                }
                // Clears any leftover file, then ends the task.
                removeMovieFile(url, backgroundTask);
            });
    });
}

void CaptureCamViewController::removeMovieFile(const kit::URL& url, BackgroundTaskIdentifier backgroundTask)
{
    auto path = url.path();
    // A file that is already gone is not an error; only a failed removal prints.
    if (kit::FileManager::fileExists(path) && !kit::FileManager::removeItem(path))
        kit::Console::print("Could not remove file at url: " + url.absoluteString());
    endBackgroundTask(backgroundTask);
}

// Reached from the main queue in saveMovie, as presenting needs.
void CaptureCamViewController::showPhotoLibraryDeniedAlert()
{
    auto name = kit::Bundle::main().applicationName();
    auto alert = std::make_shared<kit::AlertController>(name, name + " does not have permission to access the photo library", kit::AlertController::Style::alert);
    alert->addAction(kit::AlertAction("OK", kit::AlertAction::Style::cancel));
    present(alert, true);
}
