#pragma once

#include "Classes/Generated/CatalogValidationError.hpp"
#include "Classes/Generated/ViewControllerResource.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Bundle;
class Storyboard;
class ViewController;
}

// What every storyboard entry of the catalog has: its bundle and name, its initial controller's
// class, and the check that everything the storyboard uses can be loaded. The generated entries
// (R::storyboard::CaptureCam, ...) add their identified controllers and their resource lists.
// Thread contract: a value, made once; the operations are for the main thread.
class StoryboardResource {
public:
    struct UsedImage {
        std::string name;
        bool isSymbol = false; // a system symbol image rather than an asset
    };

    StoryboardResource(const kit::Bundle& bundle, std::string name, std::string initialClassName);

    const kit::Bundle& bundle;
    const std::string name;

    std::shared_ptr<kit::Storyboard> storyboard() const;
    // The initial controller, only if its scene has the entry's initial class.
    std::shared_ptr<kit::ViewController> instantiateInitialViewController() const;
    template<typename T>
    std::shared_ptr<T> instantiateInitialViewController() const
    {
        return std::dynamic_pointer_cast<T>(instantiateInitialViewController());
    }

protected:
    // Images and symbols (sorted by name), then colours (sorted), then each identified controller;
    // the first failure only.
    std::optional<CatalogValidationError> check(const std::vector<UsedImage>& images, const std::vector<std::string>& colors,
        const std::vector<const ViewControllerResource*>& controllers) const;

private:
    CatalogValidationError failure(const std::string& text) const;

    std::string m_initialClassName;
};
