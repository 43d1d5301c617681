#pragma once

#include <memory>

class CaptureCamViewController;
class PreviewView;

// The capture screen's controller with its session configured as camera access would configure
// it, but without a window: the two preview views it draws into, which a storyboard's view tree
// would keep, live here. For the headless recorder, the benchmarks and the tests.
// Made and used on the main thread; the configuration runs on the session queue, waited for.
class HeadlessCaptureScreen {
public:
    HeadlessCaptureScreen();
    ~HeadlessCaptureScreen();
    HeadlessCaptureScreen(const HeadlessCaptureScreen&) = delete;
    HeadlessCaptureScreen& operator=(const HeadlessCaptureScreen&) = delete;

    // Configured; its setupResult() tells whether that worked.
    const std::shared_ptr<CaptureCamViewController>& controller() const { return m_controller; }

private:
    std::shared_ptr<PreviewView> m_backView;
    std::shared_ptr<PreviewView> m_frontView;
    std::shared_ptr<CaptureCamViewController> m_controller;
};
