// Records a PiP movie on the simulated phone, headless, in real time: the capture screen's session,
// frame routing, mixer and movie recorder at work without a window. The headless host allows the
// camera and microphone prompts.
//
//     duvik-record [--seconds N] [--pip back|front] [--output PATH] [--home DIR] [--device-profile FILE]
//                  [--flash-click] [--back ID] [--front ID] [--microphone ID] [--help]
//
// The movie is written beside PATH as PATH.partial and renamed over PATH only when complete, so a
// failed run leaves an older movie there untouched; PATH must not be a folder. Options take their
// value as "--name value" or "--name=value"; a bad argument or a failure is named in a line of its
// own, and bad arguments exit with 2: a home that cannot be made or written and a device profile
// that does not read among them, refused before anything is made (a missing home stays missing).
//
// --flash-click films a strobe and hears a clicker firing together once a second instead of the
// synthetic pictures and tones, for duvik-avsync to measure the movie's sound against its picture.
// --back, --front and --microphone put real inputs in the phone's place, as in duvik (see
// duvik --list-devices); a recording needs both cameras, so name both (one may be "simulated").

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/RecordingRecovery.hpp"
#include "Classes/Harness/HeadlessCaptureScreen.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ClickAudioSource.hpp"
#include "Kit/Capture/FlashCameraSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Shell/LiveInputs.hpp"
#include "Kit/Shell/StartChecks.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Application/Device.hpp"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string_view>

namespace {

struct Options {
    double seconds = 5;
    kit::CaptureDevicePosition pip = kit::CaptureDevicePosition::front;
    std::filesystem::path output = "duvik.mov";
    bool flashClick = false;
    bool help = false;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> deviceProfile;
    kit::LiveInputs::Choice inputs;
};

constexpr std::string_view usage = "usage: duvik-record [--seconds N] [--pip back|front] [--output PATH] [--home DIR] [--device-profile FILE] [--flash-click]\n"
                                   "                    [--back ID] [--front ID] [--microphone ID] [--help]";

// One line that names what is wrong with the command line; the caller then prints the usage.
struct BadArgument {
    std::string message;
};

// Each option's value, given as "--name value" or "--name=value".
class ArgumentReader {
public:
    ArgumentReader(int argc, char** argv)
        : m_argc(argc)
        , m_argv(argv)
    {
    }

    bool next()
    {
        if (++m_index >= m_argc)
            return false;
        std::string_view argument = m_argv[m_index];
        auto equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        m_name = argument.substr(0, equals);
        m_inlineValue = equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
        return true;
    }

    std::string_view name() const { return m_name; }

    std::string_view value()
    {
        if (m_inlineValue)
            return nonEmpty(*m_inlineValue);
        // The next argument, unless it is the next option: "--output --seconds 2" misses a path.
        if (m_index + 1 >= m_argc || std::string_view(m_argv[m_index + 1]).starts_with("--"))
            throw BadArgument { std::string(m_name) + " needs a value" };
        return nonEmpty(m_argv[++m_index]);
    }

    void expectNoValue() const
    {
        if (m_inlineValue)
            throw BadArgument { std::string(m_name) + " takes no value" };
    }

private:
    std::string_view nonEmpty(std::string_view value) const
    {
        if (value.empty())
            throw BadArgument { std::string(m_name) + " needs a value" };
        return value;
    }

    int m_argc;
    char** m_argv;
    int m_index { 0 };
    std::string_view m_name;
    std::optional<std::string_view> m_inlineValue;
};

double parseSeconds(std::string_view text)
{
    std::string copy(text);
    char* end = nullptr;
    double seconds = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !(seconds > 0 && seconds <= 3600))
        throw BadArgument { "--seconds " + copy + ": not a number of seconds above 0 and up to 3600" };
    return seconds;
}

// The movie replaces a file, never a folder, and goes into a folder that is there.
void checkOutput(const std::filesystem::path& output)
{
    std::error_code error;
    if (std::filesystem::is_directory(output, error))
        throw BadArgument { "--output " + output.string() + ": is a folder, not a movie file" };
    auto folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, error))
        throw BadArgument { "--output " + output.string() + ": no folder " + folder.string() };
}

Options parse(int argc, char** argv)
{
    Options options;
    ArgumentReader arguments(argc, argv);
    while (arguments.next()) {
        auto name = arguments.name();
        if (name == "--seconds") {
            options.seconds = parseSeconds(arguments.value());
        } else if (name == "--pip") {
            auto text = arguments.value();
            if (text != "back" && text != "front")
                throw BadArgument { "--pip " + std::string(text) + ": not back or front" };
            options.pip = text == "back" ? kit::CaptureDevicePosition::back : kit::CaptureDevicePosition::front;
        } else if (name == "--output") {
            options.output = std::string(arguments.value());
        } else if (name == "--flash-click") {
            arguments.expectNoValue();
            options.flashClick = true;
        } else if (name == "--back" || name == "--front" || name == "--microphone") {
            auto& slot = name == "--back" ? options.inputs.back : name == "--front" ? options.inputs.front : options.inputs.microphone;
            if (slot)
                throw BadArgument { std::string(name) + " given twice" };
            slot = std::string(arguments.value());
        } else if (name == "--home" || name == "--device-profile") {
            auto& slot = name == "--home" ? options.home : options.deviceProfile;
            slot = std::string(arguments.value());
        } else if (name == "--help" || name == "-h") {
            arguments.expectNoValue();
            options.help = true;
        } else {
            throw BadArgument { "unknown argument " + std::string(name) };
        }
    }
    if (options.help)
        return options;
    checkOutput(options.output);
    if (options.inputs.back.has_value() != options.inputs.front.has_value())
        throw BadArgument { "a recording films two cameras: give --back and --front together (one may be simulated)" };
    if (options.flashClick && !options.inputs.isEmpty())
        throw BadArgument { "--flash-click films its own strobe and clicker; it cannot go with --back, --front or --microphone" };
    return options;
}

std::filesystem::path homeOf(const Options& options)
{
    return options.home ? *options.home : kit::Sandbox::rootFromCommandLine(0, nullptr);
}

// The device profile, the real inputs and the home, in that order: the home is made by its check,
// so it comes last.
std::optional<std::string> checkAtTheDoor(const Options& options, kit::DeviceProfile& profile, std::optional<kit::LiveInputs>& inputs)
{
    auto loaded = kit::StartChecks::deviceProfile(options.deviceProfile);
    if (auto* problem = std::get_if<std::string>(&loaded))
        return *problem;
    profile = std::get<kit::DeviceProfile>(loaded);
    auto opened = kit::LiveInputs::open(options.inputs);
    if (auto* problem = std::get_if<std::string>(&opened))
        return *problem;
    inputs = std::get<kit::LiveInputs>(std::move(opened));
    return kit::StartChecks::home(homeOf(options), options.home.has_value());
}

void startPhone(const Options& options, kit::DeviceProfile profile, const kit::LiveInputs& inputs)
{
    kit::Sandbox::setRoot(homeOf(options));
    inputs.applyTo(profile);
    kit::Phone::shared().reset(profile);
    if (inputs.usesScreen())
        kit::Phone::shared().controls().rotate(kit::LiveInputs::screenOrientation);
    inputs.install();
    kit::Phone::shared().privacyStore()->setPrompter(std::make_shared<kit::ScriptedPermissionPrompter>(kit::ScriptedPermissionPrompter::Policy::alwaysAllow));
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

// Turned as the phone is held, as the capture screen turns its movies: a phone held in landscape
// to film the screen makes a movie that plays upright at the screen's shape.
std::shared_ptr<MovieRecorder> makeRecorder(CaptureCamViewController& controller)
{
    auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
    auto audio = controller.frontMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType);
    auto video = controller.backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType);
    auto transform = controller.makeVideoTransform();
    if (!audio || !video || !transform)
        return nullptr;
    return std::make_shared<MovieRecorder>(*audio, *video, *transform);
}

// The movie is moved beside the target under a name of its own and renamed over the target only
// once it is there whole, so that a run that fails leaves an older movie of the same name as it was.
bool finish(MovieRecorder& recorder, const std::filesystem::path& output)
{
    auto done = std::make_shared<std::promise<kit::URL>>();
    recorder.finishRecording([done](const kit::URL& url) { done->set_value(url); });
    auto file = done->get_future().get().path();
    if (recorder.videoFrameCount() == recorder.droppedVideoFrameCount()) {
        kit::Console::print("duvik-record: no movie was recorded: no video frame reached it");
        return false;
    }
    if (!kit::FileManager::fileExists(file)) {
        kit::Console::print("duvik-record: no movie was recorded: the recorder left no file");
        return false;
    }
    auto partial = std::filesystem::path(output.string() + ".partial");
    std::error_code ignored;
    if (std::filesystem::is_regular_file(partial, ignored)) // left by a run that was killed
        std::filesystem::remove(partial, ignored);
    std::string error;
    if (!kit::FileManager::moveItem(file, partial, &error)) {
        kit::Console::print("duvik-record: could not write " + partial.string() + ": " + error);
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(partial, output, renameError);
    if (renameError) {
        kit::Console::print("duvik-record: could not replace " + output.string() + ": " + renameError.message() + "; the movie is " + partial.string());
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    std::optional<Options> options;
    try {
        options = parse(argc, argv);
    } catch (const BadArgument& bad) {
        kit::Console::print("duvik-record: " + bad.message);
        kit::Console::print(usage);
        return 2;
    }
    if (options->help) {
        kit::Console::print(usage);
        return 0;
    }
    kit::DeviceProfile profile;
    std::optional<kit::LiveInputs> inputs;
    if (auto problem = checkAtTheDoor(*options, profile, inputs)) {
        kit::Console::print("duvik-record: " + *problem);
        return 2;
    }
    startPhone(*options, std::move(profile), *inputs);
    // As the capture screen does when it starts: movies a killed run left behind go to the library.
    RecordingRecovery::recoverMovies(kit::Sandbox::temporaryDirectory());
    if (options->flashClick)
        useFlashAndClickSources();
    if (!requestAccess(kit::MediaType::video) || !requestAccess(kit::MediaType::audio)) {
        kit::Console::print("duvik-record: camera or microphone access was refused");
        return 1;
    }
    // How the phone is held reaches the recorder, which turns the movie to match, as the
    // capture screen does when it appears.
    kit::Device::current().beginGeneratingDeviceOrientationNotifications();
    auto connection = kit::PhoneConnection::connect();
    HeadlessCaptureScreen screen;
    auto controller = configure(*options, screen);
    auto recorder = controller ? makeRecorder(*controller) : nullptr;
    if (!recorder) {
        kit::Console::print("duvik-record: the capture session could not be set up");
        return 1;
    }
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
