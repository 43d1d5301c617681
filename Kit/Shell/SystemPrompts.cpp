/*
 * Keeps the system's alerts in a queue and shows only its front. present() hops to the main queue,
 * where show() builds an alert whose buttons each call the requester's reply with one status.
 * currentPrompt() first drops permission prompts that the privacy store no longer lists as
 * pending. click() finds the button under the point through the renderer's alert layout, pops the
 * alert and runs that button's handler.
 */
#include "Kit/Shell/SystemPrompts.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Views/AlertView.hpp"

#include <algorithm>

namespace kit {

namespace {

// A prompt's title and the info dictionary key whose value becomes its message; an empty key means
// no message.
struct PromptText {
    std::string title;
    const char* usageKey;
};

PromptText textFor(PrivacyService service)
{
    // For an application named Notes, the camera title is “Notes” Would Like to Access the Camera.
    auto app = "\u201C" + Bundle::main().applicationName() + "\u201D";
    switch (service) {
    case PrivacyService::camera:
        return { app + " Would Like to Access the Camera", "NSCameraUsageDescription" };
    case PrivacyService::microphone:
        return { app + " Would Like to Access the Microphone", "NSMicrophoneUsageDescription" };
    case PrivacyService::photoLibrary:
        return { app + " Would Like to Access Your Photos", "NSPhotoLibraryUsageDescription" };
    case PrivacyService::notifications:
        return { app + " Would Like to Send You Notifications", "" };
    }
    return { app, "" };
}

}

std::shared_ptr<SystemPrompts> SystemPrompts::create()
{
    return std::shared_ptr<SystemPrompts>(new SystemPrompts());
}

void SystemPrompts::present(PrivacyService service, Reply reply)
{
    // The weak pointer drops a request that reaches the main queue after the prompts are gone; its
    // reply is then never called.
    DispatchQueue::main()->async([weak = weak_from_this(), service, reply = std::move(reply)]() mutable {
        if (auto self = weak.lock())
            self->show(service, std::move(reply));
    });
}

void SystemPrompts::show(PrivacyService service, Reply reply)
{
    auto text = textFor(service);
    std::optional<std::string> message;
    // Tests the key's first character: an empty key skips the lookup and leaves no message.
    if (*text.usageKey)
        message = Bundle::main().objectForInfoDictionaryKey(text.usageKey);
    auto alert = std::make_shared<AlertController>(text.title, message, AlertController::Style::alert);
    // The reply is shared by the buttons; the store ignores a second answer to the same prompt.
    auto answer = [reply](AuthorizationStatus status) { return [reply, status](const AlertAction&) { reply(status); }; };
    alert->addAction(AlertAction("Don\u2019t Allow", AlertAction::Style::cancel, answer(AuthorizationStatus::denied)));
    // Photos offers three answers (denied, limited, authorized); every other service offers two.
    if (service == PrivacyService::photoLibrary) {
        alert->addAction(AlertAction("Select Photos\u2026", AlertAction::Style::defaultStyle, answer(AuthorizationStatus::limited)));
        alert->addAction(AlertAction("Allow Access to All Photos", AlertAction::Style::defaultStyle, answer(AuthorizationStatus::authorized)));
    } else {
        alert->addAction(AlertAction(service == PrivacyService::notifications ? "Allow" : "OK", AlertAction::Style::defaultStyle, answer(AuthorizationStatus::authorized)));
    }
    // The alert is in no view tree, so it is sized to the screen here.
    alert->view()->setFrame(Screen::main().bounds());
    m_prompts.push_back({ service, std::move(alert) });
}

void SystemPrompts::presentReview()
{
    auto name = Bundle::main().applicationName();
    auto alert = std::make_shared<AlertController>("Enjoying " + name + "?", "Tap a star to rate it on the App Store.", AlertController::Style::alert);
    std::string stars;
    for (int count = 1; count <= 5; ++count) {
        stars += "\u2605";
        alert->addAction(AlertAction(stars, AlertAction::Style::defaultStyle, [count](const AlertAction&) {
            Console::print("Review prompt: rated " + std::to_string(count) + (count == 1 ? " star" : " stars"));
        }));
    }
    alert->addAction(AlertAction("Not Now", AlertAction::Style::cancel, [](const AlertAction&) { Console::print("Review prompt: not now"); }));
    alert->view()->setFrame(Screen::main().bounds());
    // The missing service marks the review prompt, so dropAnswered() never removes it.
    m_prompts.push_back({ std::nullopt, std::move(alert) });
}

// A permission prompt answered elsewhere leaves; the review prompt waits for its click.
void SystemPrompts::dropAnswered()
{
    auto pending = Phone::shared().privacyStore()->pendingPrompts();
    std::erase_if(m_prompts, [&](const Prompt& prompt) {
        // A permission prompt stays only while the store still lists its service as pending; a
        // camera prompt answered through the phone's controls is dropped here.
        return prompt.service && std::find(pending.begin(), pending.end(), *prompt.service) == pending.end();
    });
}

std::shared_ptr<AlertView> SystemPrompts::currentPrompt()
{
    dropAnswered();
    if (m_prompts.empty())
        return nullptr;
    return std::static_pointer_cast<AlertView>(m_prompts.front().alert->view());
}

bool SystemPrompts::click(Point point, WindowRenderer& renderer)
{
    auto view = currentPrompt();
    if (!view)
        return false;
    auto layout = renderer.alertLayout(*view);
    // With no layout, or no button under the point, the index stays empty.
    auto index = layout ? layout->actionAt(view->convertFrom(point, nullptr)) : std::nullopt;
    if (!index)
        return true;
    // The controller is held locally because popping releases the queue's hold on it. Popping
    // first means a handler that queues a new prompt does not find this one still in front.
    auto alert = m_prompts.front().alert;
    m_prompts.pop_front();
    auto action = alert->actions()[*index];
    if (action.handler())
        action.handler()(action);
    return true;
}

}
