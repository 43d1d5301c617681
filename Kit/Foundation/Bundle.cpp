/*
 * Reads a bundle's Info.json into a string map at construction and answers names and resource
 * paths from that map and the resource folder. The main bundle's folder is fixed at build time
 * unless an environment variable overrides it.
 */
#include "Kit/Foundation/Bundle.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#ifndef KIT_MAIN_BUNDLE_DIR
#    define KIT_MAIN_BUNDLE_DIR "Resources"
#endif

namespace kit {

const Bundle& Bundle::main()
{
    // Initialized once, on the first call, even with concurrent callers; a later change to the
    // environment is not seen.
    static const Bundle bundle([] {
#ifdef KIT_MAIN_BUNDLE_VARIABLE
        const char* overridden = std::getenv(KIT_MAIN_BUNDLE_VARIABLE);
        if (overridden && *overridden)
            return Path(overridden);
#endif
        return Path(KIT_MAIN_BUNDLE_DIR);
    }());
    return bundle;
}

Bundle::Bundle(Path resourceDirectory)
    : m_resourceDirectory(std::move(resourceDirectory))
{
    auto file = m_resourceDirectory / "Info.json";
    std::string error;
    auto text = FileManager::contentsOfFile(file, &error);
    if (!text) {
        Console::print("Bundle: unable to read " + file.string() + " (" + error + ")");
        // On failure the map stays empty, so every lookup returns nothing and the names fall back.
        return;
    }
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Console::print("Bundle: " + file.string() + " is not a JSON object");
        return;
    }
    // Numbers and booleans are kept as their JSON text, so 3 becomes "3" and true becomes "true";
    // arrays, objects and null are dropped.
    for (auto& [key, value] : json.items()) {
        if (value.is_string())
            m_info.emplace(key, value.get<std::string>());
        else if (value.is_number() || value.is_boolean())
            m_info.emplace(key, value.dump());
    }
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    auto it = m_info.find(key);
    if (it == m_info.end())
        return std::nullopt;
    return it->second;
}

std::string Bundle::executableName() const
{
    if (auto name = objectForInfoDictionaryKey("CFBundleExecutable"); name && !name->empty())
        return *name;
    // program_invocation_short_name is the glibc name of the running program without its
    // directory.
    return program_invocation_short_name;
}

std::string Bundle::applicationName() const
{
    // An empty display name is returned as it is; only the executable name falls through when
    // empty.
    if (auto name = objectForInfoDictionaryKey("CFBundleDisplayName"))
        return *name;
    if (auto name = objectForInfoDictionaryKey("CFBundleName"))
        return *name;
    return executableName();
}

std::optional<Bundle::Path> Bundle::resourcePath(std::string_view name, std::string_view extension) const
{
    if (name.empty())
        return std::nullopt;
    std::string fileName(name);
    if (!extension.empty()) {
        // Both "png" and ".png" give "name.png".
        if (extension.front() != '.')
            fileName += '.';
        fileName += extension;
    }
    auto path = m_resourceDirectory / fileName;
    if (!FileManager::fileExists(path))
        return std::nullopt;
    return path;
}

}
