#pragma once

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Storyboards/StoryboardDocument.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class ViewController;

// A storyboard: scenes of view controllers with their view trees, read from
// <bundle>/Storyboards/<name>.storyboard.json (the format is in docs/storyboards.md).
//
// named() reads and checks the whole file: a missing file, a name that is not a plain file name,
// or a malformed file gives nothing and one console line, never a crash. Instantiating makes the
// scene's objects through the registry (see StoryboardSceneBuilder); a scene that names an unknown
// class or does not fit its class is a programming error and ends the program. The controller's
// view is the scene's root view, handed over when the view is first asked for, so viewDidLoad()
// runs after whoever instantiated the controller has set it up.
// Thread-bound to the main thread.
class Storyboard {
public:
    static constexpr std::string_view folderName = "Storyboards";
    static constexpr std::string_view fileExtension = ".storyboard.json";

    static std::shared_ptr<Storyboard> named(std::string_view name, const Bundle& bundle, const ClassRegistry& registry = ClassRegistry::shared());

    const std::string& name() const { return m_name; }
    const Bundle& bundle() const { return m_bundle; }
    const StoryboardDocument& document() const { return m_document; }

    // Nothing when the file names no initial scene.
    std::shared_ptr<ViewController> instantiateInitialViewController() const;
    // Nothing when no scene has the identifier.
    std::shared_ptr<ViewController> instantiateViewController(std::string_view identifier) const;
    // The class name of the scene with the identifier, without making anything.
    std::optional<std::string> viewControllerClassName(std::string_view identifier) const;

    Storyboard(std::string name, Bundle bundle, StoryboardDocument document, const ClassRegistry& registry);

private:
    std::shared_ptr<ViewController> instantiate(const StoryboardScene& scene) const;

    std::string m_name;
    Bundle m_bundle;
    StoryboardDocument m_document;
    const ClassRegistry& m_registry;
};

}
