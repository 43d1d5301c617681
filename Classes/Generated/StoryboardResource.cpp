/*
 * Implements the storyboard catalog entry. It opens its storyboard by name in its bundle, and it
 * instantiates the initial controller only after the initial scene's class has been compared with
 * the expected one. It checks the used images, then colours, then identified controllers, and
 * stops at the first that cannot be loaded. Every failure text starts with the generator tag and
 * one blank.
 */
#include "Classes/Generated/StoryboardResource.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Storyboards/ColorAssets.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Storyboards/Storyboard.hpp"

namespace {

// Names the program that generates the catalog, so a failure points at where the lists come from.
constexpr const char* generatorTag = "[DuvikCatalogGenerator]";

}

StoryboardResource::StoryboardResource(const kit::Bundle& bundle_, std::string name_, std::string initialClassName)
    : bundle(bundle_)
    , name(std::move(name_))
    , m_initialClassName(std::move(initialClassName))
{
}

std::shared_ptr<kit::Storyboard> StoryboardResource::storyboard() const
{
    return kit::Storyboard::named(name, bundle);
}

std::shared_ptr<kit::ViewController> StoryboardResource::instantiateInitialViewController() const
{
    auto opened = storyboard();
    // A storyboard that does not open, or one without an initial scene, yields no controller. The
    // scene's class is read from the document before anything is instantiated, so a controller of
    // the wrong class is never built.
    auto* scene = opened ? opened->document().initialScene() : nullptr;
    if (!scene || scene->viewControllerClass != m_initialClassName)
        return nullptr;
    return opened->instantiateInitialViewController();
}

CatalogValidationError StoryboardResource::failure(const std::string& text) const
{
    // Example: failure("x") gives "[DuvikCatalogGenerator] x".
    return { std::string(generatorTag) + " " + text };
}

std::optional<CatalogValidationError> StoryboardResource::check(const std::vector<UsedImage>& images, const std::vector<std::string>& colors,
    const std::vector<const ViewControllerResource*>& controllers) const
{
    for (const auto& image : images) {
        // Symbols are looked up among the system images, without the bundle; assets are looked up
        // in the entry's bundle.
        if (image.isSymbol && !kit::ImageAssets::systemNamed(image.name))
            return failure("System image named '" + image.name + "' is used in storyboard '" + name + "', but couldn't be loaded.");
        if (!image.isSymbol && !kit::ImageAssets::named(image.name, bundle))
            return failure("Image named '" + image.name + "' is used in storyboard '" + name + "', but couldn't be loaded.");
    }
    for (const auto& color : colors) {
        if (!kit::ColorAssets::named(color, bundle))
            return failure("Color named '" + color + "' is used in storyboard '" + name + "', but couldn't be loaded.");
    }
    for (const auto* controller : controllers) {
        // Each controller is really instantiated to check it. Every pointer in the list must be
        // non-null.
        if (!controller->instantiate())
            return failure("ViewController with identifier '" + controller->fieldName + "' could not be loaded from storyboard '" + name + "' as '" + controller->className + "'.");
    }
    // Empty means everything the storyboard uses could be loaded.
    return std::nullopt;
}
