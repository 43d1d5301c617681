#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Scene;

// The store's "rate this application" prompt. As on the platform, asking is not showing: the
// system shows the prompt at most three times in any 365 days and ignores the other requests, and
// the caller never learns which happened. The dates of the prompts shown are kept in the sandbox
// (Library/StoreReview.json), so the limit holds across launches. The host draws the prompt
// through the handler it installs.
// Thread-bound to the main thread.
class StoreReviewController {
public:
    static constexpr int promptsPerYear = 3;

    // Asks for the prompt in a window scene; requests for other scenes are ignored.
    static void requestReviewInScene(const std::shared_ptr<Scene>& scene);

    // The prompts shown in the last 365 days, in seconds since 1970, oldest first.
    static std::vector<double> recentPromptDates();
    static void setPromptHandler(std::function<void()> handler);
};

}
