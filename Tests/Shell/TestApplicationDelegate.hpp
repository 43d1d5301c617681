#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Application/ApplicationDelegate.hpp"

#include <functional>
#include <memory>

namespace kit {
class Label;
class View;
class ViewController;
}

namespace kit::testing {

// A small application for the host's tests: a record button that counts its taps in a status
// label, an "ask" button that requests the camera and shows the answer there, and a PiP view that
// pans and pinches; a turn of the device shows as "turned <orientation number>" in the label.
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

private:
    std::shared_ptr<Window> m_window;
    bool m_launched { false };
};

}
