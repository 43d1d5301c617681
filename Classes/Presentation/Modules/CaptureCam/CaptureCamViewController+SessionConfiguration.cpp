/*
 * Builds the multi-camera capture session by hand. Preview layers first join the session with no
 * connections; then the back camera, front camera and microphone are attached in turn. Each
 * attachment adds its input and outputs with no automatic connections and then creates explicit
 * connections from chosen ports. Each attach step opens its own configuration inside the one
 * setUpSession opens. On failure, fail() commits the inner configuration and returns false, and
 * the && chain stops at the first failing step. Camera and microphone outputs all deliver to this
 * controller on m_dataOutputQueue.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Services/CameraManager.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelFormat.hpp"

// What differs between attaching the back and the front camera.
struct CaptureCamViewController::CameraAttachment {
    kit::CaptureDevicePosition position;
    const char* name; // "back" or "front", as the console lines say it
    // The data output this camera's frames go to; the recording code reads the same outputs.
    std::shared_ptr<kit::VideoDataOutput> output;
    // Locked from a weak pointer, so it is null if the preview view has gone.
    std::shared_ptr<kit::CaptureVideoPreviewLayer> previewLayer;
    bool mirrored;          // the front camera is shown and recorded as in a mirror
    bool printsPixelFormat; // only the back camera says which format it chose
};

namespace {

// For example, ("back", " device input") gives "back camera device input".
std::string cameraText(const char* name, const char* rest) { return std::string(name) + " camera" + rest; }

// Ends a failed step: its own configuration is committed, and the step reports failure.
bool fail(kit::CaptureMultiCamSession& session, const std::string& message)
{
    kit::Console::print(message);
    // Only the step's own configuration is committed; setUpSession commits the outer one.
    session.commitConfiguration();
    return false;
}

}

// Must run before setUpSession: the attach steps take their preview layers from the pointers set
// here.
void CaptureCamViewController::preparePreviewLayers()
{
    auto backView = backCameraVideoPreviewView;
    auto frontView = frontCameraVideoPreviewView;
    for (auto& view : { backView, frontView }) {
        // A missing view is skipped, and its layer pointer ends up null.
        if (!view)
            continue;
        auto& layer = view->videoPreviewLayer();
        layer.setVideoGravity(kit::LayerVideoGravity::resizeAspectFill);
        layer.setMasksToBounds(true);
        // No automatic connection is made; connectCameraPreview adds one later from the camera's
        // port.
        layer.setSessionWithNoConnection(m_session);
    }
    m_backCameraVideoPreviewLayer = backView ? backView->videoPreviewLayerPointer() : nullptr;
    m_frontCameraVideoPreviewLayer = frontView ? frontView->videoPreviewLayerPointer() : nullptr;
}

void CaptureCamViewController::setUpSession()
{
    // Any result other than success skips configuration entirely.
    if (m_setupResult != SessionSetupResult::success)
        return;
    m_cameraManager->checkMultiCamSupport();
    m_session->beginConfiguration();
    // The && chain stops at the first failure, so a failed back camera leaves the front camera and
    // microphone unattached.
    bool attached = attachBackCamera() && attachFrontCamera() && attachMicrophone();
    if (!attached)
        m_setupResult = SessionSetupResult::configurationFailed;
    m_session->commitConfiguration();
}

bool CaptureCamViewController::attachBackCamera()
{
    return attachCamera({ kit::CaptureDevicePosition::back, "back", m_backCameraVideoDataOutput, m_backCameraVideoPreviewLayer.lock(), false, true });
}

bool CaptureCamViewController::attachFrontCamera()
{
    return attachCamera({ kit::CaptureDevicePosition::front, "front", m_frontCameraVideoDataOutput, m_frontCameraVideoPreviewLayer.lock(), true, false });
}

bool CaptureCamViewController::attachCamera(const CameraAttachment& camera)
{
    auto& session = *m_session;
    session.beginConfiguration();
    auto device = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, kit::MediaType::video, camera.position);
    if (!device)
        return fail(session, "Could not find the " + cameraText(camera.name, ""));
    auto created = kit::CaptureDeviceInput::create(device);
    if (!created.input)
        return fail(session, "Could not create " + cameraText(camera.name, " device input: ") + created.error.localizedDescription);
    // The input is stored before it is added, so it is kept even when adding fails.
    if (camera.position == kit::CaptureDevicePosition::back)
        m_backCameraDeviceInput.set(created.input);
    else
        m_frontCameraDeviceInput = created.input;
    if (!session.canAddInput(created.input))
        return fail(session, "Could not add " + cameraText(camera.name, " device input"));
    session.addInputWithNoConnections(created.input);

    // The video port matching this device's type and position; only the first one is used, for
    // both the output and the preview.
    auto ports = created.input->portsWithMediaType(kit::MediaType::video, device->deviceType(), device->position());
    if (ports.empty())
        return fail(session, "Could not find the " + cameraText(camera.name, " device input's video port"));
    if (!connectCameraOutput(camera, ports.front()))
        return false;
    // With no preview layer, the step commits and fails even though the data output is already
    // connected.
    if (!camera.previewLayer) {
        session.commitConfiguration();
        return false;
    }
    if (!connectCameraPreview(camera, ports.front()))
        return false;
    session.commitConfiguration();
    return true;
}

bool CaptureCamViewController::connectCameraOutput(const CameraAttachment& camera, const std::shared_ptr<kit::CaptureInputPort>& port)
{
    auto& session = *m_session;
    if (!session.canAddOutput(camera.output))
        return fail(session, "Could not add the " + cameraText(camera.name, " video data output"));
    session.addOutputWithNoConnections(camera.output);
    // Only the back camera prints its choice.
    auto pixelFormat = choosePixelFormat(*camera.output, camera.printsPixelFormat);
    camera.output->setVideoSettings({ { kit::VideoDataOutput::pixelFormatTypeKey, pixelFormat } });
    // Frames arrive on m_dataOutputQueue, the queue toggleRecording also runs on.
    camera.output->setSampleBufferDelegate(std::static_pointer_cast<CaptureCamViewController>(shared_from_this()), m_dataOutputQueue);

    auto connection = kit::CaptureConnection::create({ port }, camera.output);
    if (!session.canAddConnection(connection))
        return fail(session, "Could not add a connection to the " + cameraText(camera.name, " video data output"));
    session.addConnection(connection);
    // Fixed at portrait; makeVideoTransform relies on this for both cameras.
    connection->setVideoOrientation(kit::CaptureVideoOrientation::portrait);
    if (camera.mirrored) {
        // Automatic mirroring is turned off first, so the explicit mirror setting holds.
        connection->setAutomaticallyAdjustsVideoMirroring(false);
        connection->setVideoMirrored(true);
    }
    return true;
}

bool CaptureCamViewController::connectCameraPreview(const CameraAttachment& camera, const std::shared_ptr<kit::CaptureInputPort>& port)
{
    auto& session = *m_session;
    auto connection = kit::CaptureConnection::create(port, camera.previewLayer);
    if (!session.canAddConnection(connection))
        return fail(session, "Could not add a connection to the " + cameraText(camera.name, " video preview layer"));
    session.addConnection(connection);
    if (camera.mirrored) {
        connection->setAutomaticallyAdjustsVideoMirroring(false);
        connection->setVideoMirrored(true);
    }
    return true;
}

// The compressed BGRA formats save memory bandwidth; plain BGRA is what every camera can give.
kit::FourCharCode CaptureCamViewController::choosePixelFormat(const kit::VideoDataOutput& output, bool printChoice) const
{
    // Order of preference: lossy BGRA, then lossless BGRA, then plain 32BGRA.
    auto available = output.availableVideoPixelFormatTypes();
    auto offers = [&](kit::FourCharCode format) { return std::find(available.begin(), available.end(), format) != available.end(); };
    auto choose = [&](kit::FourCharCode format, const char* line) {
        if (printChoice)
            kit::Console::print(line);
        return format;
    };
    if (offers(kit::PixelFormat::lossyBGRA))
        return choose(kit::PixelFormat::lossyBGRA, "Selecting lossy pixel format");
    if (offers(kit::PixelFormat::losslessBGRA))
        return choose(kit::PixelFormat::losslessBGRA, "Selecting a lossless pixel format");
    // The fallback is returned without checking the available list.
    return choose(kit::PixelFormat::bgra, "Selecting a 32BGRA pixel format");
}

bool CaptureCamViewController::attachMicrophone()
{
    auto& session = *m_session;
    session.beginConfiguration();
    auto device = kit::CaptureDevice::defaultDevice(kit::MediaType::audio);
    if (!device)
        return fail(session, "Could not find the microphone");
    auto created = kit::CaptureDeviceInput::create(device);
    if (!created.input)
        return fail(session, "Could not create microphone input: " + created.error.localizedDescription);
    m_microphoneDeviceInput = created.input;
    // A refused input only prints; the port and output steps still run.
    if (session.canAddInput(created.input))
        session.addInput(created.input);
    else
        kit::Console::print("Can't add input");

    // The one microphone input offers ports by position; the back and front ports each feed their
    // own audio data output.
    auto backPorts = created.input->portsWithMediaType(kit::MediaType::audio, device->deviceType(), kit::CaptureDevicePosition::back);
    if (backPorts.empty())
        return fail(session, "Could not find the back camera device input's audio port");
    auto frontPorts = created.input->portsWithMediaType(kit::MediaType::audio, device->deviceType(), kit::CaptureDevicePosition::front);
    if (frontPorts.empty())
        return fail(session, "Could not find the front camera device input's audio port");

    auto delegate = std::static_pointer_cast<CaptureCamViewController>(shared_from_this());
    // Both outputs are added before any connection is made, and any refusal ends the step.
    for (auto& [output, name] : { std::pair { m_backMicrophoneAudioDataOutput, "back" }, std::pair { m_frontMicrophoneAudioDataOutput, "front" } }) {
        if (!session.canAddOutput(output))
            return fail(session, std::string("Could not add the ") + name + " microphone audio data output");
        session.addOutputWithNoConnections(output);
        output->setSampleBufferDelegate(delegate, m_dataOutputQueue);
    }
    for (auto& [port, output, name] : { std::tuple { backPorts.front(), m_backMicrophoneAudioDataOutput, "back" }, std::tuple { frontPorts.front(), m_frontMicrophoneAudioDataOutput, "front" } }) {
        auto connection = kit::CaptureConnection::create({ port }, output);
        if (!session.canAddConnection(connection))
            return fail(session, std::string("Could not add a connection to the ") + name + " microphone audio data output");
        session.addConnection(connection);
    }
    session.commitConfiguration();
    return true;
}
