#pragma once

#include "Kit/Device/PermissionPrompter.hpp"
#include "Kit/Foundation/Geometry.hpp"

#include <deque>
#include <memory>
#include <optional>

namespace kit {

class AlertController;
class AlertView;
class WindowRenderer;

// The system's prompts in the desktop window: the permission prompts and the store's review
// prompt, each an alert drawn over the application (not part of its view tree, as the system's own
// window would be), answered by clicking one of its buttons. Prompts queue and show one at a time,
// oldest first; a permission prompt answered another way (the phone's controls) leaves the screen
// on the next frame. The review prompt asks for one to five stars or "Not Now"; the answer is a
// console line, as nothing here sends a rating anywhere.
//
// Thread contract: present() may be called on any thread (the thread that made the request); it
// only hops to the main queue. Everything else is on the main thread.
class SystemPrompts final : public PermissionPrompter, public std::enable_shared_from_this<SystemPrompts> {
public:
    static std::shared_ptr<SystemPrompts> create();

    void present(PrivacyService service, Reply reply) override;
    // The store's review prompt (StoreReviewController's handler); main thread.
    void presentReview();

    // The prompt on screen, laid over the screen's bounds; null when none is open.
    std::shared_ptr<AlertView> currentPrompt();
    // A click at a point of the screen while a prompt shows: the button under it answers the
    // prompt. True when a prompt was showing (it takes every click, as a modal alert does).
    bool click(Point point, WindowRenderer& renderer);

private:
    SystemPrompts() = default;
    struct Prompt {
        std::optional<PrivacyService> service; // none for the review prompt
        std::shared_ptr<AlertController> alert;
    };
    void show(PrivacyService service, Reply reply);
    void dropAnswered();

    std::deque<Prompt> m_prompts; // main thread only
};

}
