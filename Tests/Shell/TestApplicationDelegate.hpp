#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Application/ApplicationDelegate.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class View;
class ViewController;
}

namespace kit::testing {

// A small application for the host's tests: a record button that counts its taps in a status
// label, an "ask" button that requests the camera and shows the answer there, and a PiP view that
// pans and pinches; a turn of the device shows as "turned <orientation number>" in the label.
// The PiP's recognizers log each call of their action ("pan began", "pinch ended"…), so a test
// sees how many gestures the user's hand made.
// Identifiers: recordButton, askButton, statusLabel, pipView.
class TestApplicationDelegate final : public ApplicationDelegate {
public:
    ~TestApplicationDelegate() override;
    bool didFinishLaunchingWithOptions(Application& application, const LaunchOptions& launchOptions) override;
    const std::shared_ptr<Window>& window() const override { return m_window; }
    void setWindow(std::shared_ptr<Window> window) override { m_window = std::move(window); }

    bool launched() const { return m_launched; }
    // Runs at the end of launch, for a test to act from inside the host's run.
    std::function<void()> afterLaunch;
    static Rect pipFrame() { return Rect::make(200, 100, 120, 160); }
    std::vector<std::string> gestures() const { return *m_gestures; }
    void clearGestures() { m_gestures->clear(); }

private:
    std::shared_ptr<Window> m_window;
    bool m_launched { false };
    std::shared_ptr<std::vector<std::string>> m_gestures { std::make_shared<std::vector<std::string>>() };
};

}
