#pragma once

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Tests/Support/KitTest.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// The controller class of the sample storyboard: outlets of each kind and two actions that log.
class SampleViewController : public ViewController {
public:
    std::string className() const override { return "SampleViewController"; }
    void viewDidLoad() override { events.push_back("viewDidLoad"); }
    void recordTapped(Button& sender) { events.push_back("recordTapped:" + sender.identifier()); }
    void thumbnailTapped(TapGestureRecognizer&) { events.push_back("thumbnailTapped"); }

    std::weak_ptr<Label> titleLabel;
    std::weak_ptr<Button> recordButton;
    std::shared_ptr<View> box; // strong, as a controller keeps a view it moves around
    std::weak_ptr<LayoutConstraint> boxWidth;
    std::vector<std::string> events;

    static void registerIn(ClassRegistry& registry)
    {
        registry.registerViewController<SampleViewController>("SampleViewController",
            { outlet("titleLabel", &SampleViewController::titleLabel, required), outlet("recordButton", &SampleViewController::recordButton, required),
                outlet("box", &SampleViewController::box), outlet("boxWidth", &SampleViewController::boxWidth) },
            { action("recordTapped", &SampleViewController::recordTapped), action("thumbnailTapped", &SampleViewController::thumbnailTapped) });
    }
};

// A fresh registry with Kit's classes and the sample controller, the sample bundle, and the main
// screen at scale 3 for every test.
class StoryboardTest : public KitTest {
protected:
    StoryboardTest()
    {
        Screen::main().reset();
        registry.registerKitClasses();
        SampleViewController::registerIn(registry);
    }
    ~StoryboardTest() override { Screen::main().reset(); }

    // A copy of a resource folder in the sandbox, for tests that damage it.
    std::filesystem::path copyOf(const std::filesystem::path& folder, const std::string& name)
    {
        auto copy = sandboxRoot() / name;
        std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    // An empty bundle folder (with an Info.json, so that opening it prints nothing).
    std::filesystem::path emptyBundleRoot(const std::string& name)
    {
        auto root = sandboxRoot() / name;
        std::filesystem::create_directories(root);
        std::ofstream(root / "Info.json") << "{}";
        return root;
    }

    ClassRegistry registry;
    Bundle sampleBundle { STORYBOARD_TEST_RESOURCES };
};

}
