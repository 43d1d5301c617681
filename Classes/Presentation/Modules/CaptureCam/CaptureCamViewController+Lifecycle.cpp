#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/WaitingRecordings.hpp"
#include "Classes/Services/CameraManager.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureError.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/RuntimeError.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Controls/Button.hpp"

#include <mutex>

namespace {

const char* pressureLevelName(kit::SystemPressureLevel level)
{
    switch (level) {
    case kit::SystemPressureLevel::nominal:
        return "nominal";
    case kit::SystemPressureLevel::fair:
        return "fair";
    case kit::SystemPressureLevel::serious:
        return "serious";
    case kit::SystemPressureLevel::critical:
        return "critical";
    case kit::SystemPressureLevel::shutdown:
        return "shutdown";
    }
    return "unknown";
}

// Follows the key path backCameraDeviceInput.device.systemPressureState: the pressure of whichever
// device the back camera input has, also when the input is replaced. Changes of the input come
// from the session queue, changes of the pressure from the phone's thread: the inner token is
// swapped under a lock.
class BackCameraPressureObservation : public std::enable_shared_from_this<BackCameraPressureObservation> {
public:
    using Handler = std::function<void(const kit::SystemPressureState&)>;

    static std::shared_ptr<BackCameraPressureObservation> create(kit::Observable<std::shared_ptr<kit::CaptureDeviceInput>>& input, Handler handler)
    {
        auto observation = std::make_shared<BackCameraPressureObservation>(std::move(handler));
        observation->m_inputToken = input.observe([weak = observation->weak_from_this()](const std::shared_ptr<kit::CaptureDeviceInput>& newInput) {
            auto self = weak.lock();
            if (!self)
                return;
            self->follow(newInput);
            if (newInput)
                self->m_handler(newInput->device()->systemPressureState().value());
        });
        observation->follow(input.value());
        return observation;
    }

    explicit BackCameraPressureObservation(Handler handler)
        : m_handler(std::move(handler))
    {
    }

private:
    void follow(const std::shared_ptr<kit::CaptureDeviceInput>& input)
    {
        auto token = input ? input->device()->systemPressureState().observe(m_handler) : nullptr;
        std::lock_guard lock(m_mutex);
        m_pressureToken = std::move(token);
    }

    Handler m_handler;
    std::mutex m_mutex;
    std::shared_ptr<kit::ObservationToken> m_pressureToken; // guarded by m_mutex
    std::shared_ptr<kit::ObservationToken> m_inputToken; // set once by create()
};

// Camera access the user gave in the system settings while the screen waited without it: the
// session, started without cameras, gets them now, as it would from the prompt's answer. On the
// main queue, as that answer's configuration is, so the two never configure the session twice.
void setUpSessionGrantedMeanwhile(CaptureCamViewController& screen)
{
    if (screen.backCameraDeviceInput().value() || screen.setupResult() != SessionSetupResult::success)
        return;
    screen.setUpSession();
    screen.session()->startRunning();
}

}

// Attaches the preview layers, then asks for camera access on the session queue; the answer
// configures and starts the session.
void CaptureCamViewController::setupCamera()
{
    preparePreviewLayers();
    updateNormalizedPipFrame();
    kit::Device::current().beginGeneratingDeviceOrientationNotifications();
    m_sessionQueue->async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_cameraManager->checkCameraAuthorization([weak](bool granted) {
            if (auto strong = weak.lock())
                strong->onCameraAccess(granted);
        });
    });
}

// Without camera access the session still starts: the previews stay dark until the user allows
// the camera and the answer configures it.
void CaptureCamViewController::onCameraAccess(bool granted)
{
    if (granted) {
        setUpSession();
        m_cameraManager->checkMicrophoneAuthorization([](bool) { });
    }
    startSession();
}

void CaptureCamViewController::startSession()
{
    registerObservers();
    m_session->startRunning();
}

void CaptureCamViewController::registerObservers()
{
    auto weak = weakSelf();
    // The weak reference is only locked on the main queue, so the screen never ends on the
    // session's thread.
    m_keyValueObservations.push_back(m_session->running().observe([weak](bool running) {
        kit::DispatchQueue::main()->async([weak, running] {
            auto self = weak.lock();
            if (auto button = self ? self->recordButton.lock() : nullptr)
                button->setEnabled(running);
        });
    }));
    m_keyValueObservations.push_back(BackCameraPressureObservation::create(m_backCameraDeviceInput, [weak](const kit::SystemPressureState& state) {
        if (auto self = weak.lock())
            self->handleSystemPressure(state);
    }));

    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(kit::Application::didEnterBackgroundNotification, nullptr, weak, &CaptureCamViewController::didEnterBackgroundWithNotification);
    center.addObserver(kit::Application::willEnterForegroundNotification, nullptr, weak, &CaptureCamViewController::willEnterForgroundWithNotification);
    center.addObserver(kit::CaptureMultiCamSession::runtimeErrorNotification, m_session.get(), weak, &CaptureCamViewController::sessionRuntimeErrorWithNotification);
    center.addObserver(kit::CaptureMultiCamSession::wasInterruptedNotification, m_session.get(), weak, &CaptureCamViewController::sessionWasInterruptedWithNotification);
    center.addObserver(kit::CaptureMultiCamSession::interruptionEndedNotification, m_session.get(), weak, &CaptureCamViewController::sessionInterruptionEndedWithNotification);
}

void CaptureCamViewController::checkPermissions()
{
    m_cameraManager->checkCameraAuthorization([weak = weakSelf(), cameraManager = m_cameraManager](bool granted) {
        if (!granted)
            return;
        if (auto self = weak.lock())
            setUpSessionGrantedMeanwhile(*self);
        cameraManager->checkMicrophoneAuthorization([](bool) { });
    });
}

// A running recording is never throttled; the limits, once set, stay for the screen's life.
void CaptureCamViewController::handleSystemPressure(const kit::SystemPressureState& state)
{
    switch (state.level) {
    case kit::SystemPressureLevel::serious:
    case kit::SystemPressureLevel::critical: {
        if (auto recorder = movieRecorder(); recorder && recorder->isRecording())
            return;
        auto input = m_backCameraDeviceInput.value();
        auto device = input ? input->device() : nullptr;
        kit::CaptureError error;
        if (device && !device->lockForConfiguration(&error)) {
            kit::Console::print("Could not lock device for configuration: " + error.localizedDescription);
            return;
        }
        kit::Console::print(std::string("WARNING: Reached elevated system pressure level: ") + pressureLevelName(state.level) + ". Throttling frame rate.");
        if (device) {
            device->setActiveVideoMinFrameDuration(kit::MediaTime::make(1, 20));
            device->setActiveVideoMaxFrameDuration(kit::MediaTime::make(1, 15));
            device->unlockForConfiguration();
        }
        break;
    }
    case kit::SystemPressureLevel::shutdown:
        kit::Console::print("Session stopped running due to system pressure level.");
        break;
    case kit::SystemPressureLevel::nominal:
    case kit::SystemPressureLevel::fair:
        break;
    }
}

void CaptureCamViewController::didEnterBackgroundWithNotification(const kit::Notification&)
{
    onMainQueue([](CaptureCamViewController& self) {
        self.stopTimer();
        self.setRecordButtonImage("startRecord");
    });
    m_dataOutputQueue->async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->finishAndSave(self->movieRecorder(), true);
        self->discardPhotoRecording(self->photoRecorder());
        self->m_renderingEnabled = false;
        self->m_videoMixer.unprepare();
        self->m_currentPiPSampleBuffer.reset();
    });
}

// The platform resumes the session by itself; only the permissions are checked again, since the
// user may have changed them in the system settings meanwhile, and movies that waited for the
// photo library are offered to it again.
void CaptureCamViewController::willEnterForgroundWithNotification(const kit::Notification&)
{
    if (m_waitingRecordings)
        m_waitingRecordings->offerAgain();
    m_dataOutputQueue->async([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->m_renderingEnabled = true;
    });
    if (kit::CaptureMultiCamSession::isMultiCamSupported())
        checkPermissions();
    else
        CameraManager().checkMultiCamSupport();
}

// The phone stops a session whose media services failed before it reports the error, so a reset
// always finds the session stopped: it is started again then. Other errors are only printed.
void CaptureCamViewController::sessionRuntimeErrorWithNotification(const kit::Notification& note)
{
    auto* error = note.userInfoValue<kit::CaptureError>(kit::CaptureMultiCamSession::errorKey);
    if (!error)
        return;
    kit::Console::print("Capture session runtime error: " + error->localizedDescription);
    if (error->code != kit::RuntimeError::mediaServicesWereReset)
        return;
    m_sessionQueue->async([weak = weakSelf()] {
        auto self = weak.lock();
        if (self && !self->m_session->isRunning())
            self->m_session->startRunning();
    });
}

std::string CaptureCamViewController::interruptionReasonDescription(int reason)
{
    switch (reason) {
    case int(kit::InterruptionReason::videoDeviceNotAvailableInBackground):
        return "video device is not available in the background";
    case int(kit::InterruptionReason::audioDeviceInUseByAnotherClient):
        return "audio device is in use by another client";
    case int(kit::InterruptionReason::videoDeviceInUseByAnotherClient):
        return "video device is in use by another client";
    case int(kit::InterruptionReason::videoDeviceNotAvailableWithMultipleForegroundApps):
        return "video device is not available with multiple foreground apps";
    case int(kit::InterruptionReason::videoDeviceNotAvailableDueToSystemPressure):
        return "video device is not available due to system pressure";
    default:
        return "unknown (" + std::to_string(reason);
    }
}

// Every interruption stops the cameras and the microphone until it ends, so a recording under way
// has its last frame now: it is finished and saved at once and the screen says so, rather than
// counting time that no movie holds. Going to the background is left to the background reaction,
// which keeps the controller alive until the movie is saved.
void CaptureCamViewController::sessionWasInterruptedWithNotification(const kit::Notification& note)
{
    auto* reason = note.userInfoValue<int>(kit::CaptureMultiCamSession::interruptionReasonKey);
    if (!reason)
        return;
    kit::Console::print("Capture session was interrupted (" + interruptionReasonDescription(*reason) + ")");
    onMainQueue([reason = *reason](CaptureCamViewController& self) { self.showInterruption(reason); });
    bool background = *reason == int(kit::InterruptionReason::videoDeviceNotAvailableInBackground);
    if (!background && m_session->isRunning())
        finishRecordingAfterInterruption();
}

void CaptureCamViewController::sessionInterruptionEndedWithNotification(const kit::Notification&)
{
    onMainQueue([](CaptureCamViewController& self) { self.showInterruption(std::nullopt); });
    if (m_session->isRunning())
        finishRecordingAfterInterruption();
}

// The record button goes back to "startRecord" with the rest of the screen: left at "stopRecord",
// the user's next tap on "stop" would start a new recording.
void CaptureCamViewController::finishRecordingAfterInterruption()
{
    onMainQueue([](CaptureCamViewController& self) {
        self.showStoppedRecording();
        self.setRecordButtonImage("startRecord");
    });
    finishAndSave(movieRecorder(), false);
    discardPhotoRecording(photoRecorder());
}
