// Records a PiP movie on the simulated phone, headless, in real time: the capture screen's session,
// frame routing, mixer and movie recorder at work without a window. The headless host allows the
// camera and microphone prompts.
//
//     duvik-record [--seconds N] [--pip back|front] [--output PATH] [--home DIR] [--device-profile FILE]
//                  [--flash-click]
//
// --flash-click films a strobe and hears a clicker firing together once a second instead of the
// synthetic pictures and tones, for duvik-avsync to measure the movie's sound against its picture.

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/RecordingRecovery.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Classes/Presentation/Modules/CaptureCam/HeadlessCaptureScreen.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ClickAudioSource.hpp"
#include "Kit/Capture/FlashCameraSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"

#include <cstdio>
#include <future>
#include <optional>
#include <string_view>

namespace {

struct Options {
    double seconds = 5;
    kit::CaptureDevicePosition pip = kit::CaptureDevicePosition::front;
    std::filesystem::path output = "duvik.mov";
    bool flashClick = false;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        auto value = [&]() -> std::optional<std::string_view> { return i + 1 < argc ? std::optional<std::string_view>(argv[++i]) : std::nullopt; };
        if (argument == "--seconds") {
            auto text = value();
            options.seconds = text ? std::atof(std::string(*text).c_str()) : 0;
            if (!(options.seconds > 0 && options.seconds <= 3600))
                return std::nullopt;
        } else if (argument == "--pip") {
            auto text = value();
            if (text != "back" && text != "front")
                return std::nullopt;
            options.pip = text == "back" ? kit::CaptureDevicePosition::back : kit::CaptureDevicePosition::front;
        } else if (argument == "--output") {
            auto text = value();
            if (!text)
                return std::nullopt;
            options.output = std::string(*text);
        } else if (argument == "--flash-click") {
            options.flashClick = true;
        } else if (argument == "--home" || argument == "--device-profile") {
            ++i; // read by the sandbox and the phone
        } else if (!argument.starts_with("--home=") && !argument.starts_with("--device-profile=")) {
            return std::nullopt;
        }
    }
    return options;
}

bool startPhone(int argc, char** argv)
{
    kit::Sandbox::setRoot(kit::Sandbox::rootFromCommandLine(argc, argv));
    auto profile = kit::DeviceProfile::defaultProfile();
    if (auto path = kit::DeviceProfile::pathFromCommandLine(argc, argv)) {
        auto loaded = kit::DeviceProfile::load(*path);
        if (!loaded)
            return false;
        profile = *loaded;
    }
    kit::Phone::shared().reset(profile);
    kit::Phone::shared().privacyStore()->setPrompter(std::make_shared<kit::ScriptedPermissionPrompter>(kit::ScriptedPermissionPrompter::Policy::alwaysAllow));
    return true;
}

void useFlashAndClickSources()
{
    kit::CaptureDevice::setVideoSourceFactory([](const kit::CaptureDevice& camera) {
        return kit::FlashCameraSource::create(1 / camera.activeVideoMinFrameDuration().seconds());
    });
    kit::CaptureDevice::setAudioSourceFactory([](kit::CaptureDevicePosition) { return kit::ClickAudioSource::create(); });
}

bool requestAccess(kit::MediaType mediaType)
{
    auto answer = std::make_shared<std::promise<bool>>();
    kit::CaptureDevice::requestAccess(mediaType, [answer](bool granted) { answer->set_value(granted); });
    return answer->get_future().get();
}

std::shared_ptr<CaptureCamViewController> configure(const Options& options, const HeadlessCaptureScreen& screen)
{
    auto& controller = screen.controller();
    if (controller->setupResult() != SessionSetupResult::success)
        return nullptr;
    controller->setPipDevicePosition(options.pip);
    controller->setNormalizedPipFrame({ { 0.55, 0.06 }, { 0.4, 0.3 } });
    return controller;
}

std::shared_ptr<MovieRecorder> makeRecorder(CaptureCamViewController& controller)
{
    auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
    auto audio = controller.frontMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType);
    auto video = controller.backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType);
    if (!audio || !video)
        return nullptr;
    return std::make_shared<MovieRecorder>(*audio, *video, kit::AffineTransform::identity());
}

bool finish(MovieRecorder& recorder, const std::filesystem::path& output)
{
    auto done = std::make_shared<std::promise<kit::URL>>();
    recorder.finishRecording([done](const kit::URL& url) { done->set_value(url); });
    auto file = done->get_future().get().path();
    std::string error;
    kit::FileManager::removeItem(output);
    if (recorder.videoFrameCount() == recorder.droppedVideoFrameCount()) {
        kit::Console::print("No movie was recorded: no video frame reached it");
        return false;
    }
    if (!kit::FileManager::fileExists(file) || !kit::FileManager::moveItem(file, output, &error)) {
        kit::Console::print("No movie was recorded" + (error.empty() ? std::string() : ": " + error));
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options) {
        kit::Console::print("usage: duvik-record [--seconds N] [--pip back|front] [--output PATH] [--home DIR] [--device-profile FILE] [--flash-click]");
        return 2;
    }
    if (!startPhone(argc, argv))
        return 1;
    // As the capture screen does when it starts: movies a killed run left behind go to the library.
    RecordingRecovery::recoverMovies(kit::Sandbox::temporaryDirectory());
    if (options->flashClick)
        useFlashAndClickSources();
    if (!requestAccess(kit::MediaType::video) || !requestAccess(kit::MediaType::audio)) {
        kit::Console::print("Camera or microphone access was refused");
        return 1;
    }
    HeadlessCaptureScreen screen;
    auto controller = configure(*options, screen);
    auto recorder = controller ? makeRecorder(*controller) : nullptr;
    if (!recorder)
        return 1;
    recorder->beginRecording();
    controller->setMovieRecorder(recorder);
    controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
    kit::RunLoop::main().runFor(kit::Clock::seconds(options->seconds));
    controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
    controller->dataOutputQueue()->sync([] { });
    if (!finish(*recorder, options->output))
        return 1;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options->seconds);
    // What was lost is said with what was recorded: a busy machine drops frames, never quietly.
    kit::Console::print(std::string("Recorded ") + seconds + " s to " + options->output.string() + " (dropped "
        + std::to_string(recorder->droppedVideoFrameCount()) + " of " + std::to_string(recorder->videoFrameCount()) + " video frames)");
    return 0;
}
