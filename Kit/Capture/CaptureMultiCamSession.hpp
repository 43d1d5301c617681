#pragma once

#include "Kit/Capture/CaptureError.hpp"
#include "Kit/Device/InterruptionReason.hpp"
#include "Kit/Foundation/Observable.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace kit {

class CaptureConnection;
class CaptureEngine;
class CaptureInput;
class CaptureOutput;
class CaptureVideoPreviewLayer;

// A capture session that runs several cameras and the microphone's ports at once, on a phone that
// supports it. Inputs and outputs join with implicit connections (each new input's ordinary ports
// are joined to the outputs that take their media type and have no connection yet, and the other
// way round) or without; connections are then added by hand, port by port. Adding what canAdd…
// refuses changes nothing and prints one console line, where the platform raises an exception.
//
// While running, the capture engine delivers the streams of its active connections. The session
// follows the phone: an interruption (the application in the background, another application
// taking one of its cameras, shutdown pressure, or one the system reports) stops delivery and is
// posted as wasInterruptedNotification, its end as interruptionEndedNotification; a media-services
// failure stops the session and is posted as runtimeErrorNotification. Notifications are posted on
// the thread where the phone reported the change, with the session as their object.
//
// Thread-safe. Configuration (begin/commit, adds) and start/stop normally run on one queue.
class CaptureMultiCamSession : public std::enable_shared_from_this<CaptureMultiCamSession> {
public:
    static constexpr const char* runtimeErrorNotification = "CaptureSessionRuntimeErrorNotification";
    static constexpr const char* wasInterruptedNotification = "CaptureSessionWasInterruptedNotification";
    static constexpr const char* interruptionEndedNotification = "CaptureSessionInterruptionEndedNotification";
    // User info: a CaptureError under errorKey; the reason's number (int) under interruptionReasonKey.
    static constexpr const char* errorKey = "CaptureSessionErrorKey";
    static constexpr const char* interruptionReasonKey = "CaptureSessionInterruptionReasonKey";

    static std::shared_ptr<CaptureMultiCamSession> create();
    // Whether this phone can run two cameras at once.
    static bool isMultiCamSupported();
    ~CaptureMultiCamSession();

    // Nested: the changes take effect at the outermost commit.
    void beginConfiguration();
    void commitConfiguration();

    bool canAddInput(const std::shared_ptr<CaptureInput>& input) const;
    void addInput(const std::shared_ptr<CaptureInput>& input);
    void addInputWithNoConnections(const std::shared_ptr<CaptureInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureOutput>& output);
    void addOutputWithNoConnections(const std::shared_ptr<CaptureOutput>& output);
    bool canAddConnection(const std::shared_ptr<CaptureConnection>& connection) const;
    void addConnection(const std::shared_ptr<CaptureConnection>& connection);

    std::vector<std::shared_ptr<CaptureInput>> inputs() const;
    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;
    std::vector<std::shared_ptr<CaptureConnection>> connections() const;

    // Blocking, as on the platform: once startRunning returns the streams flow (unless the
    // session is interrupted); once stopRunning returns nothing more is delivered.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_running.value(); }
    // Key-value observable "running".
    Observable<bool>& running() { return m_running; }
    bool isInterrupted() const;

    // For tests: waits until every delivery due at the clock's current time has been made.
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    CaptureMultiCamSession(); // through create()

private:
    void observePhone();
    void interrupted(InterruptionReason reason);
    void interruptionEnded(InterruptionReason reason);
    void failed(int32_t code);
    bool stop();
    void cameraAvailabilityChanged(int position, bool available);
    bool canAddConnectionLocked(const CaptureConnection& connection) const;
    void connectImplicitly(const std::shared_ptr<CaptureInput>* input, const std::shared_ptr<CaptureOutput>* output);
    void addConnectionLocked(const std::shared_ptr<CaptureConnection>& connection);
    // Restarts or stops the engine after a change; caller holds m_mutex.
    void updateEngineLocked();
    bool usesCamera(int position) const; // caller holds m_mutex
    bool usesDeviceOf(const CaptureInput& input) const; // caller holds m_mutex

    const std::unique_ptr<CaptureEngine> m_engine;
    Observable<bool> m_running { false };

    mutable std::recursive_mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<std::shared_ptr<CaptureInput>> m_inputs;
    std::vector<std::shared_ptr<CaptureOutput>> m_outputs;
    std::set<const CaptureOutput*> m_implicitOutputs;
    std::vector<std::shared_ptr<CaptureConnection>> m_connections;
    int m_configurationDepth { 0 };
    bool m_graphChanged { false };
    bool m_isRunning { false };
    std::optional<InterruptionReason> m_interruption;

    std::vector<std::shared_ptr<ObservationToken>> m_phoneSubscriptions;
};

}
