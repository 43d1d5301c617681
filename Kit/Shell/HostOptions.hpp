#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace kit {

// What the host was asked to do on its command line. Options take their value as "--name value"
// or "--name=value" alike; an unknown option, a missing or empty value, a value given to a flag
// and a stray argument are refused, naming the argument.
// A value; parsed on the main thread before anything starts.
struct HostOptions {
    bool help = false;
    bool headless = false;
    bool listDevices = false;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> deviceProfile;
    std::optional<std::filesystem::path> camera;
    std::optional<std::filesystem::path> script;
    // Real inputs in the phone's place: a device id from --list-devices, "screen" or "simulated".
    std::optional<std::string> back;
    std::optional<std::string> front;
    std::optional<std::string> microphone;

    struct Error {
        std::string message;
    };

    static std::variant<HostOptions, Error> parse(int argc, const char* const* argv);
    static std::string usage(const std::string& program);
};

}
