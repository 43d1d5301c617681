#pragma once

#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsAssembly.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsPresenter.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// The settings module as the capture screen shows it: built through the container, presented from
// the key window's root, with a URL handler that records every address the application opens.
class SettingsTest : public KitTest {
protected:
    SettingsTest()
    {
        resetUI();
        SettingsViewController::registerClass();
        Application::shared().setURLHandler({ [](const URL&) { return true; },
            [this](const URL& url, const Application::OpenURLOptions&) {
                opened.push_back(url.absoluteString());
                return true;
            } });
        container = DependencyContainer::create(std::make_shared<AssemblyFactory>());
        container->apply<SettingsAssembly>();
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    ~SettingsTest() override { resetUI(); }

    SettingsModule build() { return container->resolve<SettingsAssembly>()->build(); }

    // Presents a new module without animation and lays the screen out, as the capture router does.
    void present()
    {
        module = build();
        root->present(module.view, false);
        auto navigation = std::dynamic_pointer_cast<NavigationController>(module.view);
        ASSERT_TRUE(navigation);
        settings = std::dynamic_pointer_cast<SettingsViewController>(navigation->viewControllers().front());
        ASSERT_TRUE(settings);
        table = settings->tableView.lock();
        ASSERT_TRUE(table);
        window->layoutIfNeeded();
    }

    // The display passes of the main run loop, one after each step of time.
    void advanceAndLayOut(double seconds)
    {
        advanceSeconds(seconds);
        window->layoutIfNeeded();
    }

public:
    // Every node of a dump of the given class, depth first.
    static std::vector<nlohmann::json> nodes(const nlohmann::json& dump, const std::string& className)
    {
        std::vector<nlohmann::json> found;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node["class"] == className)
                found.push_back(node);
            for (auto& child : node["children"])
                walk(child);
        };
        walk(dump);
        return found;
    }

    // A colour as the dump writes it, from its components out of 255.
    static nlohmann::json dumpedColor(int red, int green, int blue)
    {
        return { ViewTreeDump::rounded(red / 255.0), ViewTreeDump::rounded(green / 255.0), ViewTreeDump::rounded(blue / 255.0), 1 };
    }

protected:
    std::shared_ptr<DependencyContainer> container;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    SettingsModule module;
    std::shared_ptr<SettingsViewController> settings;
    std::shared_ptr<TableView> table;
    std::vector<std::string> opened;

private:
    static void resetUI()
    {
        Application::shared().reset();
        Screen::main().reset();
        Device::current().reset();
        NavigationBar::setAppearanceTintColor(std::nullopt);
    }
};

}
