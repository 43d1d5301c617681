/*
 * A capture session that may hold several cameras keeps its inputs, outputs and connections under
 * one mutex, checks each add with its can-check, and makes implicit connections for outputs added
 * through addOutput. Every change to the graph, every start or stop, and every interruption goes
 * through updateEngineLocked, which restarts or stops the CaptureEngine. While beginConfiguration
 * and commitConfiguration are nested, those engine updates wait for the outermost commit. The
 * session follows the phone's interruption, runtime-error and camera-availability events through
 * weak pointers, so it must be made by create(). Notifications are posted after the lock is
 * released.
 */
#include "Kit/Capture/CaptureMultiCamSession.hpp"

#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureEngine.hpp"
#include "Kit/Capture/CaptureInputPort.hpp"
#include "Kit/Capture/CaptureOutput.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"

#include <algorithm>

namespace kit {

namespace {

// Compares by object identity (the raw pointer), not by value.
template<typename T>
bool contains(const std::vector<std::shared_ptr<T>>& list, const T* item)
{
    return std::any_of(list.begin(), list.end(), [&](auto& entry) { return entry.get() == item; });
}

// Null for inputs that are not device inputs and for devices without video, such as a microphone,
// so those never count against the one-camera limit.
std::shared_ptr<CaptureDevice> cameraOf(const CaptureInput& input)
{
    auto* deviceInput = dynamic_cast<const CaptureDeviceInput*>(&input);
    return deviceInput && deviceInput->device()->hasMediaType(MediaType::video) ? deviceInput->device() : nullptr;
}

// An add that its check refuses changes nothing and says so, where the platform would throw.
bool allowed(bool canAdd, const char* what)
{
    if (!canAdd)
        Console::print(std::string("CaptureMultiCamSession: cannot add this ") + what);
    return canAdd;
}

void post(const char* name, const CaptureMultiCamSession* session, UserInfo userInfo)
{
    NotificationCenter::defaultCenter().post(name, session, std::move(userInfo));
}

}

// observePhone needs shared_from_this, which cannot work inside the constructor, so subscribing
// waits until make_shared has returned.
std::shared_ptr<CaptureMultiCamSession> CaptureMultiCamSession::create()
{
    auto session = std::make_shared<CaptureMultiCamSession>();
    session->observePhone();
    return session;
}

bool CaptureMultiCamSession::isMultiCamSupported()
{
    return Phone::shared().profile()->multiCamSupported;
}

CaptureMultiCamSession::CaptureMultiCamSession()
    : m_engine(std::make_unique<CaptureEngine>())
{
}

CaptureMultiCamSession::~CaptureMultiCamSession()
{
    // Subscriptions go first so no phone event reaches the session while it is torn down; the
    // engine's stop returns only once nothing more is delivered.
    m_phoneSubscriptions.clear();
    m_engine->stop();
}

void CaptureMultiCamSession::observePhone()
{
    // The callbacks hold only a weak pointer, so the subscriptions never keep the session alive,
    // and an event that arrives after it is gone does nothing.
    std::weak_ptr<CaptureMultiCamSession> weakSelf = shared_from_this();
    auto& events = Phone::shared().events();
    m_phoneSubscriptions.push_back(events.sessionWasInterrupted.subscribe([weakSelf](const InterruptionReason& reason) {
        if (auto self = weakSelf.lock())
            self->interrupted(reason);
    }));
    m_phoneSubscriptions.push_back(events.sessionInterruptionEnded.subscribe([weakSelf](const InterruptionReason& reason) {
        if (auto self = weakSelf.lock())
            self->interruptionEnded(reason);
    }));
    m_phoneSubscriptions.push_back(events.runtimeErrors.subscribe([weakSelf](const RuntimeError& error) {
        if (auto self = weakSelf.lock())
            self->failed(error.code);
    }));
    m_phoneSubscriptions.push_back(events.cameraAvailabilityChanged.subscribe([weakSelf](const CameraAvailability& change) {
        if (auto self = weakSelf.lock())
            self->cameraAvailabilityChanged(int(change.position), change.available);
    }));
}

void CaptureMultiCamSession::beginConfiguration()
{
    std::lock_guard lock(m_mutex);
    // A nesting count: engine updates are held back until the matching outermost
    // commitConfiguration.
    ++m_configurationDepth;
}

void CaptureMultiCamSession::commitConfiguration()
{
    std::lock_guard lock(m_mutex);
    // An unbalanced commit is logged and ignored, so the depth never drops below zero.
    if (m_configurationDepth == 0) {
        Console::print("CaptureMultiCamSession commitConfiguration: no configuration was begun");
        return;
    }
    // Example: begin, begin, addConnection, commit leaves depth 1 and does nothing; the second
    // commit reaches 0 with the graph changed and restarts the engine once.
    if (--m_configurationDepth == 0 && m_graphChanged)
        updateEngineLocked();
}

bool CaptureMultiCamSession::canAddInput(const std::shared_ptr<CaptureInput>& input) const
{
    std::lock_guard lock(m_mutex);
    // Refuses null, the same input twice, and a second input for a device that already feeds the
    // session.
    if (!input || contains(m_inputs, input.get()) || usesDeviceOf(*input))
        return false;
    auto camera = cameraOf(*input);
    if (!camera)
        return true;
    // Example: with a back camera input already present, a front camera passes only if the profile
    // supports multiple cameras; a microphone input passed above regardless.
    int cameras = 0;
    for (auto& existing : m_inputs)
        cameras += cameraOf(*existing) ? 1 : 0;
    return cameras == 0 || isMultiCamSupported();
}

void CaptureMultiCamSession::addInputWithNoConnections(const std::shared_ptr<CaptureInput>& input)
{
    std::lock_guard lock(m_mutex); // held across the check and the add; canAddInput takes it again
    if (allowed(canAddInput(input), "input"))
        m_inputs.push_back(input);
}

void CaptureMultiCamSession::addInput(const std::shared_ptr<CaptureInput>& input)
{
    addInputWithNoConnections(input);
    std::lock_guard lock(m_mutex);
    // The add may have been refused, so ports are joined only if the input is now in the list.
    if (contains(m_inputs, input.get()))
        connectImplicitly(&input, nullptr);
}

bool CaptureMultiCamSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const
{
    std::lock_guard lock(m_mutex);
    // An output belongs to at most one session, since adding it records the session in the output.
    return output && !output->session() && !contains(m_outputs, output.get());
}

void CaptureMultiCamSession::addOutputWithNoConnections(const std::shared_ptr<CaptureOutput>& output)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(canAddOutput(output), "output"))
        return;
    m_outputs.push_back(output);
    output->setSession(weak_from_this());
}

void CaptureMultiCamSession::addOutput(const std::shared_ptr<CaptureOutput>& output)
{
    addOutputWithNoConnections(output);
    std::lock_guard lock(m_mutex);
    if (!contains(m_outputs, output.get()))
        return;
    // Only outputs added this way take implicit connections; those added with no connections get
    // them solely through addConnection.
    m_implicitOutputs.insert(output.get());
    connectImplicitly(nullptr, &output);
}

// Joins ordinary ports to outputs that take implicit connections and have none for that media.
void CaptureMultiCamSession::connectImplicitly(const std::shared_ptr<CaptureInput>* input, const std::shared_ptr<CaptureOutput>* output)
{
    // A null input or output means any: addInput passes only its input, addOutput only its output.
    for (auto& candidateInput : m_inputs) {
        if (input && candidateInput != *input)
            continue;
        for (auto& port : candidateInput->ports()) {
            for (auto& candidateOutput : m_outputs) {
                if ((output && candidateOutput != *output) || !m_implicitOutputs.contains(candidateOutput.get()))
                    continue;
                // Because the output's connection for this media is checked afresh for each port,
                // an output is joined to the first matching port only and later ones are skipped.
                if (candidateOutput->mediaType() != port->mediaType() || candidateOutput->connectionWithMediaType(port->mediaType()))
                    continue;
                // Each connection goes through addConnectionLocked, so outside a configuration the
                // engine restarts once per connection made here.
                addConnectionLocked(CaptureConnection::create({ port }, candidateOutput));
            }
        }
    }
}

bool CaptureMultiCamSession::canAddConnection(const std::shared_ptr<CaptureConnection>& connection) const
{
    std::lock_guard lock(m_mutex);
    return connection && canAddConnectionLocked(*connection);
}

bool CaptureMultiCamSession::canAddConnectionLocked(const CaptureConnection& connection) const
{
    // A valid connection is new, its ports' inputs are all alive and in the session with the
    // connection's media, and it ends either at an output of this session not yet connected for
    // that media or at this session's preview layer that has no connection yet.
    if (contains(m_connections, &connection))
        return false;
    for (auto& port : connection.inputPorts()) {
        auto input = port->input();
        if (!input || !contains(m_inputs, input.get()) || port->mediaType() != connection.mediaType())
            return false;
    }
    if (auto output = connection.output())
        return contains(m_outputs, output.get()) && output->mediaType() == connection.mediaType() && !output->connectionWithMediaType(connection.mediaType());
    auto layer = connection.videoPreviewLayer();
    return layer && layer->session().get() == this && !layer->connection();
}

void CaptureMultiCamSession::addConnection(const std::shared_ptr<CaptureConnection>& connection)
{
    std::lock_guard lock(m_mutex);
    if (allowed(connection && canAddConnectionLocked(*connection), "connection"))
        addConnectionLocked(connection);
}

void CaptureMultiCamSession::addConnectionLocked(const std::shared_ptr<CaptureConnection>& connection)
{
    m_connections.push_back(connection);
    connection->setInSession(true);
    if (auto output = connection->output())
        output->addConnection(connection);
    else if (auto layer = connection->videoPreviewLayer())
        layer->setConnection(connection);
    // Outside a configuration the engine picks up the change at once; inside one it waits for
    // commitConfiguration.
    m_graphChanged = true;
    if (m_configurationDepth == 0)
        updateEngineLocked();
}

// These accessors return copies, so callers can walk them without holding the lock.
std::vector<std::shared_ptr<CaptureInput>> CaptureMultiCamSession::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_inputs;
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureMultiCamSession::outputs() const
{
    std::lock_guard lock(m_mutex);
    return m_outputs;
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureMultiCamSession::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

void CaptureMultiCamSession::updateEngineLocked()
{
    // The engine runs only while the session is running and not interrupted; start hands over
    // every connection and replaces whatever streams ran before.
    m_graphChanged = false;
    if (m_isRunning && !m_interruption)
        m_engine->start(m_connections);
    else
        m_engine->stop();
}

void CaptureMultiCamSession::startRunning()
{
    std::optional<InterruptionReason> interruption;
    {
        std::lock_guard lock(m_mutex);
        if (m_isRunning)
            return;
        m_isRunning = true;
        // An interruption already in force on the phone is taken over, so the engine stays stopped
        // and observers are told.
        m_interruption = interruption = Phone::shared().interruption();
        updateEngineLocked();
    }
    m_running.set(true);
    if (interruption)
        post(wasInterruptedNotification, this, { { interruptionReasonKey, int(*interruption) } });
}

void CaptureMultiCamSession::stopRunning()
{
    stop();
}

// False when it was not running.
bool CaptureMultiCamSession::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_isRunning)
            return false;
        m_isRunning = false;
        // Clearing the interruption makes the next start ask the phone again.
        m_interruption.reset();
        updateEngineLocked();
    }
    m_running.set(false);
    return true;
}

bool CaptureMultiCamSession::isInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_interruption.has_value();
}

bool CaptureMultiCamSession::waitUntilIdle(std::chrono::milliseconds timeout)
{
    return m_engine->waitUntilIdle(timeout);
}

void CaptureMultiCamSession::interrupted(InterruptionReason reason)
{
    {
        std::lock_guard lock(m_mutex);
        // The first interruption wins; a second one while interrupted is ignored.
        if (!m_isRunning || m_interruption)
            return;
        m_interruption = reason;
        updateEngineLocked();
    }
    post(wasInterruptedNotification, this, { { interruptionReasonKey, int(reason) } });
}

void CaptureMultiCamSession::interruptionEnded(InterruptionReason reason)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the end of the same reason lifts the interruption; an end for another reason is
        // ignored.
        if (!m_isRunning || m_interruption != reason)
            return;
        m_interruption.reset();
        updateEngineLocked();
    }
    post(interruptionEndedNotification, this, {});
}

void CaptureMultiCamSession::failed(int32_t code)
{
    // A runtime error stops the session and is posted only if it was running, so errors on a
    // stopped session post nothing.
    if (!stop())
        return;
    post(runtimeErrorNotification, this, { { errorKey, CaptureError { code, "The operation could not be completed (error " + std::to_string(code) + ")" } } });
}

// A device feeds a session through one input only.
bool CaptureMultiCamSession::usesDeviceOf(const CaptureInput& input) const
{
    auto* deviceInput = dynamic_cast<const CaptureDeviceInput*>(&input);
    // Devices are compared by pointer identity.
    return deviceInput && std::any_of(m_inputs.begin(), m_inputs.end(), [&](auto& existing) {
        auto* other = dynamic_cast<const CaptureDeviceInput*>(existing.get());
        return other && other->device() == deviceInput->device();
    });
}

bool CaptureMultiCamSession::usesCamera(int position) const
{
    // Reads m_inputs, so callers hold the lock.
    return std::any_of(m_inputs.begin(), m_inputs.end(), [&](auto& input) {
        auto camera = cameraOf(*input);
        return camera && int(camera->position()) == position;
    });
}

// Another application taking one of this session's cameras interrupts it, as the system would.
void CaptureMultiCamSession::cameraAvailabilityChanged(int position, bool available)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_isRunning || !usesCamera(position))
            return;
    }
    // The lock is not held past the check, because interrupted and interruptionEnded take it
    // themselves.
    auto& controls = Phone::shared().controls();
    // Regaining the camera ends the interruption only when the phone's current one is this reason,
    // which leaves any other interruption alone.
    if (!available)
        controls.interruptSession(InterruptionReason::videoDeviceInUseByAnotherClient);
    else if (Phone::shared().interruption() == InterruptionReason::videoDeviceInUseByAnotherClient)
        controls.endInterruption();
}

}
