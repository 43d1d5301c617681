#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The application's bundle: its information dictionary (Resources/Info.json) and its resource
// files. main() finds the Resources folder from the environment's DUVIK_RESOURCES, else the
// folder the build compiled in. A missing or corrupt Info.json gives an empty dictionary and one
// console line. Immutable once made; thread-safe.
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
    // The name shown to the user: CFBundleDisplayName, else CFBundleName, else "Duvik".
    std::string applicationName() const;
    // The file `name`.`extension` (or just `name` when the extension is empty) in the resources,
    // if it exists. Sub-folders may be part of the name ("Shaders/reporterMixer").
    std::optional<Path> resourcePath(std::string_view name, std::string_view extension = {}) const;

private:
    Path m_resourceDirectory;
    std::map<std::string, std::string, std::less<>> m_info;
};

}
