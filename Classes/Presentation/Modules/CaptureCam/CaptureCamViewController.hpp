#pragma once

#include "Classes/Capture/DocumentManager.hpp"
#include "Classes/Capture/PiPVideoMixer.hpp"
#include "Classes/Capture/SessionSetupResult.hpp"
#include "Classes/Capture/SharedValue.hpp"
#include "Classes/Capture/VideoFrameDropStage.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewInput.hpp"
#include "Classes/Presentation/Modules/CaptureCam/PipShape.hpp"
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"
#include "Kit/Capture/AudioDataOutput.hpp"
#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/CaptureVideoOrientation.hpp"
#include "Kit/Capture/VideoDataOutput.hpp"
#include "Kit/Device/DeviceOrientation.hpp"
#include "Kit/Device/SystemPressureState.hpp"
#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Foundation/Observable.hpp"
#include "Kit/Media/MediaTime.hpp"
#include "Kit/UI/Application/Application.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CameraManager;
class MovieRecorder;
class WaitingRecordings;
class PreviewView;

namespace kit {
class Button;
class CaptureConnection;
class CaptureDevice;
class CaptureDeviceInput;
class CaptureInputPort;
class CaptureMultiCamSession;
class CaptureVideoPreviewLayer;
class DispatchQueue;
class FormatDescription;
class Image;
class ImageView;
class Label;
class LayoutConstraint;
struct Notification;
class NotificationObserver;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class PixelBuffer;
class SampleBuffer;
class TapGestureRecognizer;
class Timer;
class URL;
class View;
}

// The capture screen's controller. It owns the capture pipeline: the four data outputs whose
// buffers it routes, the mixer that composes the PiP picture into the full-screen one, the movie
// recorder of the current recording and the thumbnail store.
//
// One class, several concerns: each lives in a source file of its own
// (CaptureCamViewController+<Concern>.cpp).
//
// Threads: the view and the controls live on the main thread; every sample buffer, the record
// toggle and the background reaction run on the serial "data output queue". The fields that cross
// between the two say at their declaration how they are handed over.
class CaptureCamViewController : public BaseViewController, public CaptureCamViewInput, public kit::CaptureDataOutputSampleBufferDelegate {
public:
    CaptureCamViewController();
    ~CaptureCamViewController() override;
    std::string className() const override { return "CaptureCamViewController"; }
    bool prefersStatusBarHidden() const override { return true; }

    // Makes the class known to storyboards by its name, with its outlets and actions; once, before
    // the storyboard "CaptureCam" is instantiated.
    static void registerClass();

    // The screen's one-time set-up, on the main thread once the view has loaded: setupView, then
    // setupCamera.
    void setupView() override;
    // Main thread, after every change of the PiP window: its place in unit coordinates of the
    // full-screen preview, zero while hidden, for the mixer.
    void updateNormalizedPipFrame();

    // PiP controls, on the main thread.
    void pipShapeTapped(kit::Button& sender);
    void hidePipTapped(kit::Button& sender);
    void draggedView(kit::PanGestureRecognizer& sender);
    void swapTapped(kit::Button& sender);
    void togglePiP();
    // Moves the window back until a finger's grip of it is on screen; main thread.
    void keepPipWindowOnScreen();
    PipShape pipShape() const { return m_pipShape; }
    bool isPipEnabled() const { return m_isPipEnabled; }

    // Camera controls, on the main thread.
    void pinch(kit::PinchGestureRecognizer& sender);
    void zoomTapped(kit::Button& sender);
    void torchTapped(kit::Button& sender);
    void lightTapped(kit::Button& sender);
    void adjustMenuTapped(kit::Button& sender);
    void applyZoom(kit::CaptureDevice& device, double factor);
    void setZoom(double factor);
    void setTorch(bool on);
    void setLight(bool on);
    void showAdjustMenu(bool shown);
    static constexpr double minimumZoom = 1.0;
    double lastZoomFactor() const { return m_lastZoomFactor; }
    bool lightStatus() const { return m_lightStatus; }
    bool isMenuShown() const { return m_isMenuShown; }
    double brightness() const { return m_brightness; }

    // Still photos, on the main thread.
    void photoTapped(kit::Button& sender);
    void lastPhotoTapped(kit::TapGestureRecognizer& sender);
    // The recorder of a photo taken while no recording runs: it records for a moment only so that
    // a composed frame reaches a recorder, and its movie is always deleted.
    std::shared_ptr<MovieRecorder> photoRecorder() const { return m_photoRecorder.load(); }

    // Orientation, on the main thread.
    void handleOrientationChange();
    void rotateControls(kit::DeviceOrientation orientation);

    // The settings button; the module sets what it does.
    void settingsTapped(kit::Button& sender);
    const std::function<void()>& onSettings() const override { return m_onSettings; }
    void setOnSettings(std::function<void()> closure) override { m_onSettings = std::move(closure); }

    // Frame routing, on the data output queue.
    void captureOutputDidOutputSampleBuffer(kit::CaptureOutput& output, const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, kit::CaptureConnection* connection) override;
    void routeVideoBuffer(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, const kit::VideoDataOutput& output);
    void composeFullScreenFrame(const std::shared_ptr<kit::SampleBuffer>& fullScreenSampleBuffer);
    void routeAudioBuffer(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, const kit::AudioDataOutput& output);
    void captureOutputDidDropSampleBuffer(kit::CaptureOutput& output, const std::shared_ptr<kit::SampleBuffer>& sampleBuffer, kit::CaptureConnection* connection) override;
    std::shared_ptr<kit::SampleBuffer> wrapComposedFrame(const std::shared_ptr<kit::PixelBuffer>& pixelBuffer, const std::shared_ptr<const kit::FormatDescription>& formatDescription, kit::MediaTime presentationTime);
    std::shared_ptr<const kit::Image> makeSnapshotImage(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer);

    // Session configuration: on the session queue, or on the main queue right after the user
    // granted camera access.
    void setUpSession();
    bool attachBackCamera();
    bool attachFrontCamera();
    bool attachMicrophone();
    // Main thread: gives both preview views' layers to the session, without connections, and
    // remembers them for the camera steps of the configuration.
    void preparePreviewLayers();

    // Stores a still photo; on the main thread.
    virtual void savePhoto(const std::shared_ptr<const kit::Image>& image);

    // Recording control. recordTapped on the main thread; the toggle and the settings on the data
    // output queue; the save on the photo library's thread.
    void recordTapped(kit::Button& sender);
    void toggleRecording();
    std::optional<kit::OutputSettings> makeAudioSettings() const;
    std::optional<kit::OutputSettings> makeVideoSettings() const;
    std::optional<kit::AffineTransform> makeVideoTransform() const;
    static kit::AffineTransform orientationTransform(const kit::CaptureConnection& connection, kit::CaptureVideoOrientation target);
    static double rotationAngle(kit::CaptureVideoOrientation orientation, kit::CaptureDevicePosition position);
    // Moves the movie into the photo library. Each recording has its background task, which the
    // save ends when it is done with the file, whatever became of it. The background reaction
    // holds the controller strongly (`holdController`); other callers let it go.
    static void saveMovie(const kit::URL& url, std::weak_ptr<CaptureCamViewController> controller, kit::Application::BackgroundTaskIdentifier backgroundTask, bool holdController = false);
    static void removeMovieFile(const kit::URL& url, kit::Application::BackgroundTaskIdentifier backgroundTask);
    void showPhotoLibraryDeniedAlert();
    // The disk's room for the recording, checked on the main thread as the timer starts and at
    // each of its ticks: a recording that would soon leave too little room to finish its movie
    // whole is stopped as the stop button stops it, and one alert says why.
    void checkRecordingSpace();
    void showRecordingSpaceAlert();

    // Start-up and the session's faults and lifecycle.
    void setupCamera() override;
    void onCameraAccess(bool granted);
    void startSession();
    void registerObservers();
    void checkPermissions();
    void handleSystemPressure(const kit::SystemPressureState& state);
    void didEnterBackgroundWithNotification(const kit::Notification& note);
    void willEnterForgroundWithNotification(const kit::Notification& note);
    void sessionRuntimeErrorWithNotification(const kit::Notification& note);
    void sessionWasInterruptedWithNotification(const kit::Notification& note);
    void sessionInterruptionEndedWithNotification(const kit::Notification& note);
    static std::string interruptionReasonDescription(int reason);

    // The recording timer, on the main thread.
    void startTimer();
    void stopTimer();
    void timerTick();
    int timeMin() const { return m_timeMin; }
    int timeSec() const { return m_timeSec; }

    // Cross-thread fields.
    kit::CaptureDevicePosition pipDevicePosition() const { return m_pipDevicePosition.load(); }
    void setPipDevicePosition(kit::CaptureDevicePosition position) { m_pipDevicePosition.store(position); }
    kit::Rect normalizedPipFrame() const { return m_normalizedPipFrame.load(); }
    void setNormalizedPipFrame(kit::Rect frame) { m_normalizedPipFrame.store(frame); }
    std::shared_ptr<MovieRecorder> movieRecorder() const { return m_movieRecorder.load(); }
    void setMovieRecorder(std::shared_ptr<MovieRecorder> recorder) { m_movieRecorder.store(std::move(recorder)); }
    bool wantPhotoFrame() const { return m_wantPhotoFrame.load(); }
    void setWantPhotoFrame(bool want) { m_wantPhotoFrame.store(want); }
    bool wantVideoFrame() const { return m_wantVideoFrame.load(); }
    void setWantVideoFrame(bool want) { m_wantVideoFrame.store(want); }
    // Portrait or a landscape turn: the orientation the screen follows (FollowedOrientation.hpp).
    kit::DeviceOrientation deviceOrientation() const { return m_deviceOrientation.load(); }
    void setDeviceOrientation(kit::DeviceOrientation orientation) { m_deviceOrientation.store(orientation); }
    kit::Application::BackgroundTaskIdentifier backgroundRecordingID() const { return m_backgroundRecordingID.load(); }
    void setBackgroundRecordingID(kit::Application::BackgroundTaskIdentifier identifier) { m_backgroundRecordingID.store(identifier); }

    // Only on the data output queue.
    bool renderingEnabled() const { return m_renderingEnabled; }
    void setRenderingEnabled(bool enabled) { m_renderingEnabled = enabled; }
    const std::shared_ptr<kit::SampleBuffer>& currentPiPSampleBuffer() const { return m_currentPiPSampleBuffer; }
    void setCurrentPiPSampleBuffer(std::shared_ptr<kit::SampleBuffer> sampleBuffer) { m_currentPiPSampleBuffer = std::move(sampleBuffer); }
    PiPVideoMixer& videoMixer() { return m_videoMixer; }

    DocumentManager& documentManager() { return m_documentManager; }
    const std::shared_ptr<kit::VideoDataOutput>& backCameraVideoDataOutput() const { return m_backCameraVideoDataOutput; }
    const std::shared_ptr<kit::VideoDataOutput>& frontCameraVideoDataOutput() const { return m_frontCameraVideoDataOutput; }
    const std::shared_ptr<kit::AudioDataOutput>& backMicrophoneAudioDataOutput() const { return m_backMicrophoneAudioDataOutput; }
    const std::shared_ptr<kit::AudioDataOutput>& frontMicrophoneAudioDataOutput() const { return m_frontMicrophoneAudioDataOutput; }
    const std::shared_ptr<kit::DispatchQueue>& dataOutputQueue() const { return m_dataOutputQueue; }

    const std::shared_ptr<kit::CaptureMultiCamSession>& session() const { return m_session; }
    const std::shared_ptr<kit::DispatchQueue>& sessionQueue() const { return m_sessionQueue; }
    SessionSetupResult setupResult() const { return m_setupResult.load(); }
    // Key-value observable, so that the screen can follow the back camera's system pressure.
    kit::Observable<std::shared_ptr<kit::CaptureDeviceInput>>& backCameraDeviceInput() { return m_backCameraDeviceInput; }
    const std::shared_ptr<kit::CaptureDeviceInput>& frontCameraDeviceInput() const { return m_frontCameraDeviceInput; }
    const std::shared_ptr<kit::CaptureDeviceInput>& microphoneDeviceInput() const { return m_microphoneDeviceInput; }
    std::shared_ptr<kit::CaptureVideoPreviewLayer> backCameraVideoPreviewLayer() const { return m_backCameraVideoPreviewLayer.lock(); }
    std::shared_ptr<kit::CaptureVideoPreviewLayer> frontCameraVideoPreviewLayer() const { return m_frontCameraVideoPreviewLayer.lock(); }
    const std::shared_ptr<CameraManager>& cameraManager() const { return m_cameraManager; }

    // Outlets. The containers and the previews are held strongly: the previews move between the
    // containers, and are out of every view tree for a moment while they do.
    std::shared_ptr<kit::View> fullScreenView;
    std::shared_ptr<kit::View> pipScreenView;
    std::shared_ptr<PreviewView> backCameraVideoPreviewView;
    std::shared_ptr<PreviewView> frontCameraVideoPreviewView;
    std::weak_ptr<kit::View> lightView;
    std::weak_ptr<kit::View> shutterView;
    std::weak_ptr<kit::ImageView> lastImageView;
    std::weak_ptr<kit::Button> pipShapeButton;
    std::weak_ptr<kit::Button> hidePipButton;
    std::weak_ptr<kit::Button> swapButton;
    std::weak_ptr<kit::Button> recordButton;
    std::weak_ptr<kit::Button> photoButton;
    std::weak_ptr<kit::Button> zoomButton;
    std::weak_ptr<kit::Button> adjustMenuButton;
    std::weak_ptr<kit::View> adjustView;
    std::weak_ptr<kit::Button> torchButton;
    std::weak_ptr<kit::Button> lightButton;
    std::weak_ptr<kit::Button> settingsButton;
    std::weak_ptr<kit::LayoutConstraint> topConstraint;
    std::weak_ptr<kit::LayoutConstraint> rightConstraint;
    std::weak_ptr<kit::LayoutConstraint> leftConstraint;
    std::weak_ptr<kit::LayoutConstraint> bottomConstraint;
    std::weak_ptr<kit::Label> timeBottomLabel;
    std::weak_ptr<kit::Label> timeLeftLabel;
    std::weak_ptr<kit::Label> timeRightLabel;

private:
    std::weak_ptr<CaptureCamViewController> weakSelf();
    // Runs `work` on the main queue, if the controller still exists then.
    void onMainQueue(std::function<void(CaptureCamViewController&)> work);
    // Main thread: the timer stops and the thumbnail shows the last recording.
    void showStoppedRecording();
    void setRecordButtonImage(const char* name);
    void startRecording();
    void finishRecordingAfterInterruption();
    // The dimmed preview that says the camera is paused, and why (main thread).
    void setUpInterruptionView();
    void showInterruption(std::optional<int> reason);
    void finishAndSave(const std::shared_ptr<MovieRecorder>& recorder, bool holdController);
    void stopRecordingForSpace(const std::shared_ptr<MovieRecorder>& recorder);
    void updateRecordButton();
    void observeBackCameraPressure();
    void startPhotoRecording();
    void flashShutter();
    // Ends that photo recording, if it is still the current one, and deletes its movie; any thread.
    void discardPhotoRecording(const std::shared_ptr<MovieRecorder>& recorder);
    void showPhoto(const std::shared_ptr<const kit::Image>& image);
    void setTorchButton(bool on);
    // Pins a preview to all four edges of its container, as the only thing in it.
    static void pinPreview(const std::shared_ptr<kit::View>& preview, const std::shared_ptr<kit::View>& container);

    struct CameraAttachment;

    void grabRequestedFrames(const std::shared_ptr<kit::SampleBuffer>& composedSampleBuffer);
    // Tells a running recording that one of its frames is lost (data output queue).
    void noteDroppedFrame(kit::MediaTime presentationTime, VideoFrameDropStage stage);
    bool attachCamera(const CameraAttachment& camera);
    bool connectCameraOutput(const CameraAttachment& camera, const std::shared_ptr<kit::CaptureInputPort>& port);
    bool connectCameraPreview(const CameraAttachment& camera, const std::shared_ptr<kit::CaptureInputPort>& port);
    bool connectMicrophonePort(const std::shared_ptr<kit::CaptureDeviceInput>& input, kit::CaptureDevicePosition position, const std::shared_ptr<kit::AudioDataOutput>& output);
    kit::FourCharCode choosePixelFormat(const kit::VideoDataOutput& output, bool printChoice) const;

    // Written on the main thread (the swap), read once per buffer on the data output queue: an
    // atomic enum, so each buffer sees the old or the new camera, never something between.
    std::atomic<kit::CaptureDevicePosition> m_pipDevicePosition { kit::CaptureDevicePosition::front };
    // Written on the main thread whenever the window moves, read for every composed frame: four
    // numbers, handed over under a lock so a frame never gets the origin of one and the size of another.
    SharedValue<kit::Rect> m_normalizedPipFrame;
    // Written on the main thread (a photo while idle) or the data output queue (record toggle),
    // read on the data output queue: a shared pointer handed over under a lock, so the reader
    // holds its own reference and the recorder cannot go away while a buffer uses it.
    SharedValue<std::shared_ptr<MovieRecorder>> m_movieRecorder;
    // Same hand-over as the user's recorder: set on the main thread by a photo taken while nothing
    // records, read for each frame on the data output queue, taken back by whichever thread ends it.
    SharedValue<std::shared_ptr<MovieRecorder>> m_photoRecorder;
    // One-shot requests raised on the main thread (photo) or the data output queue (recording
    // start) and taken on the data output queue: exchange(false) takes each request exactly once.
    std::atomic<bool> m_wantPhotoFrame { false };
    std::atomic<bool> m_wantVideoFrame { false };
    // Written on the main thread when the device turns, read by the snapshot on the data output queue.
    std::atomic<kit::DeviceOrientation> m_deviceOrientation { kit::DeviceOrientation::portrait };
    // The background task of the recording under way: written on the data output queue when a
    // recording starts, taken (exchanged for the invalid one) by whichever thread finishes that
    // recording, which hands it to the save of that movie: an atomic integer.
    std::atomic<kit::Application::BackgroundTaskIdentifier> m_backgroundRecordingID { kit::Application::invalidBackgroundTaskIdentifier };

    // Lives as long as the screen; registerObservers only adds to it. Each run of registerObservers
    // happens on the queue that continues the access check, one at a time.
    std::vector<std::shared_ptr<void>> m_keyValueObservations;

    // Main thread only.
    std::function<void()> m_onSettings;
    PipShape m_pipShape { PipShape::rectangle };
    bool m_isPipEnabled { true };
    double m_lastZoomFactor { 1.0 };
    bool m_isMenuShown { false };
    bool m_lightStatus { false };
    double m_brightness;
    std::shared_ptr<kit::NotificationObserver> m_orientationObserver;
    int m_timeMin { 0 };
    int m_timeSec { 0 };
    std::weak_ptr<kit::Timer> m_timer;
    std::weak_ptr<kit::Label> m_tempTimeLabel;
    std::weak_ptr<kit::View> m_interruptionView;
    std::weak_ptr<kit::Label> m_interruptionLabel;
    std::weak_ptr<kit::Timer> m_shutterTimer;
    std::shared_ptr<WaitingRecordings> m_waitingRecordings;

    // Data output queue only.
    std::shared_ptr<kit::SampleBuffer> m_currentPiPSampleBuffer;
    bool m_renderingEnabled { true };
    PiPVideoMixer m_videoMixer;

    DocumentManager m_documentManager;
    std::shared_ptr<kit::VideoDataOutput> m_backCameraVideoDataOutput;
    std::shared_ptr<kit::VideoDataOutput> m_frontCameraVideoDataOutput;
    std::shared_ptr<kit::AudioDataOutput> m_backMicrophoneAudioDataOutput;
    std::shared_ptr<kit::AudioDataOutput> m_frontMicrophoneAudioDataOutput;
    std::shared_ptr<kit::DispatchQueue> m_dataOutputQueue;

    std::shared_ptr<kit::CaptureMultiCamSession> m_session;
    std::shared_ptr<kit::DispatchQueue> m_sessionQueue;
    std::shared_ptr<CameraManager> m_cameraManager;
    // Written by the configuration (session queue or main), read on the main thread afterwards.
    std::atomic<SessionSetupResult> m_setupResult { SessionSetupResult::success };
    // Written by the configuration, read by the screen after it: each is handed over by the
    // queue hop that follows the configuration, and the observable has a lock of its own.
    kit::Observable<std::shared_ptr<kit::CaptureDeviceInput>> m_backCameraDeviceInput;
    std::shared_ptr<kit::CaptureDeviceInput> m_frontCameraDeviceInput;
    std::shared_ptr<kit::CaptureDeviceInput> m_microphoneDeviceInput;
    // Set on the main thread before the configuration is submitted to the session queue.
    std::weak_ptr<kit::CaptureVideoPreviewLayer> m_backCameraVideoPreviewLayer;
    std::weak_ptr<kit::CaptureVideoPreviewLayer> m_frontCameraVideoPreviewLayer;
};
