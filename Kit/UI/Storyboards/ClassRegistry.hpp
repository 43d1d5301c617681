#pragma once

#include "Kit/UI/Storyboards/StoryboardAction.hpp"
#include "Kit/UI/Storyboards/StoryboardCoder.hpp"
#include "Kit/UI/Storyboards/StoryboardOutlet.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kit {

class View;
class ViewController;

// Classes by name, for storyboards: each view class name maps to a factory, each view-controller
// class name to a factory with the outlets and actions the class declares. Kit's own classes are
// registered by registerKitClasses(); the application registers its classes at start-up, before
// it opens a storyboard. Registering a name again replaces the class.
//
// shared() is made on first use (with Kit's classes) and lives until the process ends; tests may
// make registries of their own.
// Thread-bound to the main thread.
class ClassRegistry {
public:
    using ViewFactory = std::function<std::shared_ptr<View>(const StoryboardCoder&)>;
    using ViewControllerFactory = std::function<std::shared_ptr<ViewController>(const StoryboardCoder&)>;
    struct ViewControllerClass {
        ViewControllerFactory factory;
        std::vector<StoryboardOutlet> outlets;
        std::vector<StoryboardAction> actions;
    };

    static ClassRegistry& shared();

    // View, Control, Button, Label, ImageView, ScrollView, StackView, TableView, CollectionView and
    // ViewController.
    void registerKitClasses();

    void registerView(std::string name, ViewFactory factory);
    template<typename V>
    void registerView(std::string name)
    {
        static_assert(std::is_base_of_v<View, V>);
        registerView(std::move(name), [](const StoryboardCoder&) -> std::shared_ptr<View> { return std::make_shared<V>(); });
    }

    void registerViewController(std::string name, ViewControllerClass controllerClass);
    // Made from the coder when the class takes one (the storyboard initialiser), else by default.
    template<typename C>
    void registerViewController(std::string name, std::vector<StoryboardOutlet> outlets = {}, std::vector<StoryboardAction> actions = {})
    {
        static_assert(std::is_base_of_v<ViewController, C>);
        ViewControllerFactory factory = [](const StoryboardCoder& coder) -> std::shared_ptr<ViewController> {
            if constexpr (std::is_constructible_v<C, const Coder&>)
                return std::make_shared<C>(static_cast<const Coder&>(coder));
            else
                return std::make_shared<C>();
        };
        registerViewController(std::move(name), { std::move(factory), std::move(outlets), std::move(actions) });
    }

    // Nothing for a name that is not registered.
    const ViewFactory* viewFactory(std::string_view name) const;
    const ViewControllerClass* viewControllerClass(std::string_view name) const;

private:
    std::map<std::string, ViewFactory, std::less<>> m_views;
    std::map<std::string, ViewControllerClass, std::less<>> m_controllers;
};

}
