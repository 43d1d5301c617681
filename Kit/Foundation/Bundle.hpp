#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The application's bundle: its information dictionary (Resources/Info.json) and its resource
// files. main() finds the Resources folder from the environment variable the build names
// (KIT_MAIN_BUNDLE_VARIABLE), else the folder the build compiled in. Kit knows the application
// only through this dictionary: its names, and the variable that moves its sandbox. A missing or
// corrupt Info.json gives an empty dictionary and one console line. Immutable once made;
// thread-safe.
class Bundle {
public:
    using Path = std::filesystem::path;

    static const Bundle& main();
    // A bundle over any Resources folder (tests, tools).
    explicit Bundle(Path resourceDirectory);

    const Path& resourceDirectory() const { return m_resourceDirectory; }
    // The value under `key` as text: strings as they are, numbers and booleans written out;
    // nothing for a missing key or another kind of value.
    std::optional<std::string> objectForInfoDictionaryKey(std::string_view key) const;
    std::optional<std::string> bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier"); }
    // The program's name: CFBundleExecutable, else the name this process was started under.
    std::string executableName() const;
    // The name shown to the user: CFBundleDisplayName, else CFBundleName, else executableName().
    std::string applicationName() const;
    // The environment variable that names the sandbox's root in place of the default
    // (KitHomeEnvironmentVariable); nothing when the application names none.
    std::optional<std::string> homeEnvironmentVariable() const { return objectForInfoDictionaryKey("KitHomeEnvironmentVariable"); }
    // The file `name`.`extension` (or just `name` when the extension is empty) in the resources,
    // if it exists. Sub-folders may be part of the name ("Shaders/reporterMixer").
    std::optional<Path> resourcePath(std::string_view name, std::string_view extension = {}) const;

private:
    Path m_resourceDirectory;
    std::map<std::string, std::string, std::less<>> m_info;
};

}
