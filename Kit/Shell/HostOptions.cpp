/*
 * Turns the host's command line into a HostOptions value, and writes the usage text. Three lookups
 * map an option's name to a pointer to the member it fills, one lookup for each kind (flag, path,
 * text), so parse stores through the pointer and needs no case for each option. Parse walks argv
 * once from its second entry and stops at the first bad argument with an Error naming it. Usage
 * reads the sandbox's default from the main bundle.
 */
#include "Kit/Shell/HostOptions.hpp"

#include "Kit/Foundation/Bundle.hpp"

#include <string_view>

namespace kit {

namespace {

using PathOption = std::optional<std::filesystem::path> HostOptions::*;
using FlagOption = bool HostOptions::*;
using TextOption = std::optional<std::string> HostOptions::*;

// Returns the member that an option with a path value fills, or none for any other name.
// textOption and flagOption below do the same for their kinds, and no name appears in two of them.
std::optional<PathOption> pathOption(std::string_view name)
{
    if (name == "--home")
        return &HostOptions::home;
    if (name == "--device-profile")
        return &HostOptions::deviceProfile;
    if (name == "--camera")
        return &HostOptions::camera;
    if (name == "--script")
        return &HostOptions::script;
    return std::nullopt;
}

std::optional<TextOption> textOption(std::string_view name)
{
    if (name == "--back")
        return &HostOptions::back;
    if (name == "--front")
        return &HostOptions::front;
    if (name == "--microphone")
        return &HostOptions::microphone;
    return std::nullopt;
}

std::optional<FlagOption> flagOption(std::string_view name)
{
    if (name == "--help" || name == "-h")
        return &HostOptions::help;
    if (name == "--headless")
        return &HostOptions::headless;
    if (name == "--list-devices")
        return &HostOptions::listDevices;
    return std::nullopt;
}

}

std::variant<HostOptions, HostOptions::Error> HostOptions::parse(int argc, const char* const* argv)
{
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Only an argument starting with "--" is split, at its first '=': "--home=/a=b" gives the
        // name "--home" and the value "/a=b". "-h=x" or a stray "file" stays whole and is refused
        // as unknown.
        auto equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> inlineValue;
        if (equals != std::string_view::npos)
            inlineValue = argument.substr(equals + 1);

        if (auto flag = flagOption(name)) {
            if (inlineValue)
                return Error { "option " + std::string(name) + " takes no value: " + std::string(argument) };
            // A flag given twice is simply set again, not refused.
            options.*(*flag) = true;
            continue;
        }
        auto path = pathOption(name);
        auto text = textOption(name);
        if (!path && !text)
            return Error { "unknown argument: " + std::string(argument) };
        // A separate value is taken only when the next argument doesn't start with "--", so
        // "--back --front x" refuses --back for its missing value, while "-1" or "-" are taken as
        // values.
        std::string_view value;
        if (inlineValue)
            value = *inlineValue;
        else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
            value = argv[++i];
        else
            return Error { "option " + std::string(name) + " needs a value" };
        // "--home=" and "--home ''" both give an empty value, refused like a missing one.
        if (value.empty())
            return Error { "option " + std::string(name) + " needs a value" };
        // An option already holding a value was given before: "--camera a.mov --camera=b.mov"
        // fails on the second.
        if (path ? bool(options.*(*path)) : bool(options.*(*text)))
            return Error { "option " + std::string(name) + " given twice" };
        if (path)
            options.*(*path) = std::filesystem::path(std::string(value));
        else
            options.*(*text) = std::string(value);
    }
    return options;
}

// Where the sandbox is when --home is not given, as the application's bundle says.
static std::string homeDefaults()
{
    auto& bundle = Bundle::main();
    auto variable = bundle.homeEnvironmentVariable();
    return (variable ? *variable + ", else " : std::string()) + "$XDG_DATA_HOME/" + bundle.executableName();
}

std::string HostOptions::usage(const std::string& program)
{
    return "usage: " + program + " [--home DIR] [--device-profile FILE] [--camera MOVIE] [--back ID] [--front ID]\n"
           "       [--microphone ID] [--list-devices] [--headless] [--script FILE] [--help]\n"
           "  --home DIR             the sandbox (else " + homeDefaults() + ")\n"
           "  --device-profile FILE  the simulated phone's hardware (JSON)\n"
           "  --camera MOVIE         a movie file played as the cameras\n"
           "  --back ID, --front ID  a real input as that camera: a webcam's id, screen (the X display\n"
           "                         in DISPLAY) or simulated; given one alone, the phone has one camera\n"
           "  --microphone ID        a sound server's source as the microphone (default: the server's own)\n"
           "  --list-devices         the webcams, screen and microphones found, one a line, and exit\n"
           "  --headless             no window (also without a display): run until SIGINT/SIGTERM\n"
           "  --script FILE          run headless through these steps, one a line: tap, drag, pinch,\n"
           "                         answer, turn, background, foreground, interrupt, resume, wait,\n"
           "                         screenshot, dump, library, expect (tap names a view or the words\n"
           "                         it shows: tap Done)\n"
           "In the window: click to tap, drag to pan, wheel or Shift-drag to pinch; keys 1-5 turn the\n"
           "phone, B/F background and foreground, I interrupts, S screenshot, L photo library.";
}

}
