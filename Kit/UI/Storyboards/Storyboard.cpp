/*
 * Loads a storyboard file and makes view controllers from its scenes. named() checks the name and
 * finds the file under the bundle's Storyboards folder. It refuses a missing, directory or
 * oversized file, then reads and parses the file before making the Storyboard; each failure prints
 * one line and gives nothing. Instantiating finds a scene by the initial id or by storyboard
 * identifier and hands it to a new StoryboardSceneBuilder.
 */
#include "Kit/UI/Storyboards/Storyboard.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Storyboards/AssetName.hpp"
#include "Kit/UI/Storyboards/StoryboardSceneBuilder.hpp"

namespace kit {

std::shared_ptr<Storyboard> Storyboard::named(std::string_view name, const Bundle& bundle, const ClassRegistry& registry)
{
    std::string text(name);
    if (!AssetName::isSafe(name)) {
        Console::print("Storyboard name is not a plain file name: '" + text + "'");
        return nullptr;
    }
    // Example: the name "Main" gives <resources>/Storyboards/Main.storyboard.json.
    auto path = bundle.resourceDirectory() / folderName / (text + std::string(fileExtension));
    if (!FileManager::fileExists(path) || FileManager::isDirectory(path)) {
        Console::print("Could not find storyboard '" + text + "' in " + (bundle.resourceDirectory() / folderName).string());
        return nullptr;
    }
    auto size = FileManager::fileSize(path);
    // Checking the size before reading keeps an oversized file from being loaded at all; a size
    // that cannot be read is refused too.
    if (!size || *size > StoryboardDocument::maximumBytes) {
        Console::print("Could not load storyboard '" + text + "': the file is missing or too large");
        return nullptr;
    }
    std::string error;
    auto contents = FileManager::contentsOfFile(path, &error);
    if (!contents) {
        Console::print("Could not load storyboard '" + text + "': " + error);
        return nullptr;
    }
    auto document = StoryboardDocument::parse(*contents, error);
    if (!document) {
        Console::print("Could not load storyboard '" + text + "': " + error);
        return nullptr;
    }
    // The registry is held by reference, so it must outlive the storyboard; the default from
    // shared() is never freed.
    return std::make_shared<Storyboard>(text, bundle, std::move(*document), registry);
}

Storyboard::Storyboard(std::string name, Bundle bundle, StoryboardDocument document, const ClassRegistry& registry)
    : m_name(std::move(name))
    , m_bundle(std::move(bundle))
    , m_document(std::move(document))
    , m_registry(registry)
{
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const
{
    auto* scene = m_document.initialScene();
    return scene ? instantiate(*scene) : nullptr;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(std::string_view identifier) const
{
    auto* scene = m_document.sceneWithIdentifier(identifier);
    return scene ? instantiate(*scene) : nullptr;
}

std::optional<std::string> Storyboard::viewControllerClassName(std::string_view identifier) const
{
    auto* scene = m_document.sceneWithIdentifier(identifier);
    if (!scene)
        return std::nullopt;
    return scene->viewControllerClass;
}

std::shared_ptr<ViewController> Storyboard::instantiate(const StoryboardScene& scene) const
{
    // Each call makes a new builder for the scene and leaves the storyboard unchanged.
    return StoryboardSceneBuilder(m_name, scene, m_bundle, m_registry).build();
}

}
