#pragma once

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kit::testing {

// What the user sees of an alert.
struct AlertContent {
    std::string title;
    std::string message;
    std::vector<std::pair<std::string, AlertAction::Style>> buttons;

    bool operator==(const AlertContent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AlertContent& alert)
{
    out << '"' << alert.title << "\" / \"" << alert.message << "\" [";
    for (auto& [title, style] : alert.buttons)
        out << " \"" << title << "\":" << int(style);
    return out << " ]";
}

// One run of a permission check's completion: its flag and where it ran.
struct Completion {
    bool flag;
    bool onCallerQueue;
    bool onMainQueue;

    bool operator==(const Completion&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Completion& call)
{
    return out << "{" << call.flag << (call.onCallerQueue ? " caller" : "") << (call.onMainQueue ? " main" : "") << "}";
}

// Completions come from the caller's queue, the privacy queue's hop and the main queue.
class CompletionLog {
public:
    void add(Completion call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<Completion> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Completion> m_calls; // guarded by m_mutex
};

// A key window with a plain root controller, a prompter that waits for the test's answer, and a
// URL handler that records what it was asked to open.
class ServicesTest : public KitTest {
protected:
    ServicesTest()
    {
        Application::shared().reset();
        installPrompter();
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        Application::shared().setURLHandler({
            [this](const URL&) { return canOpenURLs; },
            [this](const URL& url, const Application::OpenURLOptions&) {
                openedURLs.push_back(url.absoluteString());
                return opensURLs;
            },
        });
    }
    ~ServicesTest() override { Application::shared().reset(); }

    // After a Phone::reset() too: the reset phone has a new store without a prompter.
    void installPrompter() { privacyStore().setPrompter(prompter); }
    PrivacyStore& privacyStore() { return *Phone::shared().privacyStore(); }

    // Lets the permission answers hop to the main queue and the alerts finish appearing.
    void settle()
    {
        EXPECT_TRUE(waitForQueue(privacyStore().completionQueue()));
        advanceSeconds(1);
    }

    // The alert on top of the root's presentation chain, if that is an alert.
    std::shared_ptr<AlertController> shownAlert() const
    {
        auto top = window->topPresentedViewController();
        return std::dynamic_pointer_cast<AlertController>(top);
    }
    std::optional<AlertContent> shownAlertContent() const
    {
        auto alert = shownAlert();
        if (!alert)
            return std::nullopt;
        AlertContent content { alert->alertTitle().value_or("<none>"), alert->message().value_or("<none>"), {} };
        for (auto& action : alert->actions())
            content.buttons.emplace_back(action.title(), action.style());
        EXPECT_EQ(alert->preferredStyle(), AlertController::Style::alert);
        return content;
    }

    std::shared_ptr<ScriptedPermissionPrompter> prompter = std::make_shared<ScriptedPermissionPrompter>();
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    bool canOpenURLs { true };
    bool opensURLs { true };
    std::vector<std::string> openedURLs;
};

inline const AlertContent cameraAlert {
    "Restricted",
    "It looks like your privacy settings are preventing us from accessing your camera. You can fix this by doing the following:\n\n1. Press on Settings.\n\n2. Turn the Camera on.\n\n3. Open this app and try again.",
    { { "Settings", AlertAction::Style::defaultStyle } },
};

inline const AlertContent microphoneAlert {
    "Restricted",
    "It looks like your privacy settings are preventing us from accessing your microphone. You can fix this by doing the following:\n\n1. Press on Settings.\n\n2. Turn the Microphone on.\n\n3. Open this app and try again.",
    { { "Settings", AlertAction::Style::defaultStyle } },
};

inline const AlertContent photoLibraryAlert {
    "Restricted",
    "It looks like your privacy settings are preventing us from accessing your Photo library. You can fix this by doing the following:\n\n1. Press Settings.\n\n2. Press the Photos.\n\n3. Check All Photos.",
    { { "Settings", AlertAction::Style::defaultStyle }, { "Not now", AlertAction::Style::cancel } },
};

inline const AlertContent multiCamAlert {
    "Your device does not support using multiple cameras",
    "\nBut,\nyou can try our other apps",
    { { "More Apps", AlertAction::Style::defaultStyle } },
};

}
