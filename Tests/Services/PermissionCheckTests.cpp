/*
 * Table-driven tests of CameraManager's camera, microphone and photo library permission checks.
 * Each case sets the stored authorization status. A never-asked case then either queues a scripted
 * answer ahead of time or answers the pending prompt through the phone controls. Each completion
 * is recorded with its flag and with whether it ran on the caller's queue or on the main queue.
 * The log is compared once right after the call and again after the answers settle, along with the
 * alert shown and the number of prompts. The camera and microphone checks are called from a
 * session queue; the photo library check is called on the main queue.
 */
#include "Tests/Services/ServicesTest.hpp"

#include "Classes/Services/CameraManager.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"

#include <functional>

using namespace kit;
using namespace kit::testing;

namespace {

using Check = void (CameraManager::*)(std::function<void(bool)>);

// With none, no prompt is answered. With byControls, the prompt stays pending until the test
// answers it through the phone controls. With scripted, the prompter is given its answer before
// the check runs.
enum class Answer { none, byControls, scripted };

// One permission state, how the prompt (if any) is answered, and what the caller and the user get.
struct CheckCase {
    const char* name;
    AuthorizationStatus status;
    Answer how;
    AuthorizationStatus answer;
    // These are the completions logged once the session queue is idle, before any answer arrives.
    std::vector<Completion> atOnce;
    // This is the whole log after settling, so it repeats the entries from atOnce.
    std::vector<Completion> afterAnswer;
    std::optional<AlertContent> alert;
};

// The fields are flag, then whether the session queue was current, then whether the main queue was
// current.
constexpr Completion onCaller(bool flag) { return { flag, true, false }; }
constexpr Completion onMain(bool flag) { return { flag, false, true }; }

constexpr auto notDetermined = AuthorizationStatus::notDetermined;
constexpr auto restricted = AuthorizationStatus::restricted;
constexpr auto denied = AuthorizationStatus::denied;
constexpr auto authorized = AuthorizationStatus::authorized;
constexpr auto limited = AuthorizationStatus::limited;

}

class CameraManagerCheckTest : public ServicesTest {
protected:
    // The capture screen calls the camera and microphone checks on its session queue.
    void run(const CheckCase& check, PrivacyService service, Check operation)
    {
        SCOPED_TRACE(check.name);
        // In GoogleTest a fatal assertion inside this helper returns from run only, so the calling
        // loop goes on to the next case.
        ASSERT_TRUE(privacyStore().setAuthorizationStatus(service, check.status));
        if (check.how == Answer::scripted)
            prompter->enqueueAnswer(check.answer);
        // Completions may run on the session, privacy or main queue, so the log is shared and
        // guarded by its mutex.
        auto log = std::make_shared<CompletionLog>();
        session->async([this, log, operation] {
            (CameraManager().*operation)([this, log](bool flag) { log->add({ flag, session->isCurrent(), DispatchQueue::main()->isCurrent() }); });
        });
        // Only the session queue is drained here; hops to the main queue have not run yet, so the
        // log holds only the immediate completions.
        ASSERT_TRUE(session->waitUntilIdle());
        EXPECT_EQ(log->calls(), check.atOnce);
        EXPECT_EQ(shownAlert(), nullptr) << "alerts wait for the main queue";

        bool asks = check.status == notDetermined;
        // Only a never-asked permission prompts. A scripted answer is consumed by the prompter, so
        // only byControls leaves a prompt pending in the store.
        EXPECT_EQ(privacyStore().pendingPrompts().size(), asks && check.how == Answer::byControls ? 1u : 0u);
        if (asks && check.how == Answer::byControls) {
            EXPECT_TRUE(Phone::shared().controls().answerPrompt(check.answer));
        }
        settle();
        EXPECT_EQ(log->calls(), check.afterAnswer);
        EXPECT_EQ(shownAlertContent(), check.alert);
        EXPECT_EQ(prompter->presentedPrompts().size(), asks ? 1u : 0u) << "only a permission never asked for prompts";

        // Resets the state for the next case: the alert is dismissed, the status is never-asked
        // again, and a fresh prompter drops queued answers and recorded prompts.
        root->dismiss(false);
        privacyStore().setAuthorizationStatus(service, notDetermined);
        prompter = std::make_shared<ScriptedPermissionPrompter>();
        installPrompter();
    }

    std::shared_ptr<DispatchQueue> session = DispatchQueue::create("session queue");
};

// For a never-asked camera, the check completes false at once on the caller's queue and then again
// on the main queue with the answer. For restricted or denied, the check completes false and shows
// the camera alert.
TEST_F(CameraManagerCheckTest, CameraAnswersAtOnceAndAgainAfterThePrompt)
{
    const CheckCase cases[] = {
        { "never asked, allowed in the prompt", notDetermined, Answer::scripted, authorized, { onCaller(false) }, { onCaller(false), onMain(true) }, std::nullopt },
        { "never asked, refused in the prompt", notDetermined, Answer::byControls, denied, { onCaller(false) }, { onCaller(false), onMain(false) }, std::nullopt },
        { "restricted", restricted, Answer::none, {}, { onCaller(false) }, { onCaller(false) }, cameraAlert },
        { "denied", denied, Answer::none, {}, { onCaller(false) }, { onCaller(false) }, cameraAlert },
        { "authorized", authorized, Answer::none, {}, { onCaller(true) }, { onCaller(true) }, std::nullopt },
    };
    for (auto& check : cases)
        run(check, PrivacyService::camera, &CameraManager::checkCameraAuthorization);
}

// Unlike the camera check, a never-asked microphone gives no immediate completion, only the answer
// on the main queue.
TEST_F(CameraManagerCheckTest, MicrophoneAlertsWhenRefusedAndAnswersOnTheMainQueueAfterAsking)
{
    const CheckCase cases[] = {
        { "never asked, allowed in the prompt", notDetermined, Answer::byControls, authorized, {}, { onMain(true) }, std::nullopt },
        { "never asked, refused in the prompt", notDetermined, Answer::scripted, denied, {}, { onMain(false) }, std::nullopt },
        { "restricted reads as denied", restricted, Answer::none, {}, { onCaller(false) }, { onCaller(false) }, microphoneAlert },
        { "denied", denied, Answer::none, {}, { onCaller(false) }, { onCaller(false) }, microphoneAlert },
        { "granted", authorized, Answer::none, {}, { onCaller(true) }, { onCaller(true) }, std::nullopt },
    };
    for (auto& check : cases)
        run(check, PrivacyService::microphone, &CameraManager::checkMicrophoneAuthorization);
    EXPECT_EQ(consoleLines(), std::vector<std::string> {});
}

// Called on the main queue, as when a photo is saved: the immediate alert is shown at once, and
// a refusal is explained before the caller hears of it.
TEST_F(CameraManagerCheckTest, PhotoLibraryAlertsBeforeRefusingAndNeverCompletesWhenAlreadyRefused)
{
    // alertAtOnce says whether the alert is up before settling; completions lists the flags; alert
    // says whether the photo library alert is shown at the end.
    struct PhotoCase {
        const char* name;
        AuthorizationStatus status;
        Answer how;
        AuthorizationStatus answer;
        bool alertAtOnce;
        std::vector<bool> completions;
        bool alert;
    };
    // An already refused or limited library shows the alert at once and never completes. A prompt
    // answered with denied or limited completes false with the alert, and one answered with
    // authorized completes true without it.
    const PhotoCase cases[] = {
        { "authorized", authorized, Answer::none, {}, false, { true }, false },
        { "limited", limited, Answer::none, {}, true, {}, true },
        { "restricted", restricted, Answer::none, {}, true, {}, true },
        { "denied", denied, Answer::none, {}, true, {}, true },
        { "never asked, refused", notDetermined, Answer::byControls, denied, false, { false }, true },
        { "never asked, limited", notDetermined, Answer::byControls, limited, false, { false }, true },
        { "never asked, allowed", notDetermined, Answer::scripted, authorized, false, { true }, false },
    };
    for (auto& check : cases) {
        SCOPED_TRACE(check.name);
        ASSERT_TRUE(privacyStore().setAuthorizationStatus(PrivacyService::photoLibrary, check.status));
        if (check.how == Answer::scripted)
            prompter->enqueueAnswer(check.answer);
        std::vector<bool> completions;
        std::vector<bool> alertShownAtCompletion;
        CameraManager().checkPhotoLibraryAuthorization([&](bool isAuthorized) {
            EXPECT_TRUE(DispatchQueue::main()->isCurrent());
            completions.push_back(isAuthorized);
            // Records whether the alert was already up when the caller heard the answer.
            alertShownAtCompletion.push_back(shownAlert() != nullptr);
        });
        // No clock advance comes first, because a stored refusal presents its alert immediately on
        // the main queue.
        EXPECT_EQ(shownAlert() != nullptr, check.alertAtOnce);
        if (check.how == Answer::byControls) {
            EXPECT_TRUE(Phone::shared().controls().answerPrompt(PrivacyService::photoLibrary, check.answer));
        }
        settle();
        EXPECT_EQ(completions, check.completions);
        EXPECT_EQ(shownAlertContent(), check.alert ? std::optional(photoLibraryAlert) : std::nullopt);
        // For a prompted case there is exactly one completion, and the alert, if any, is already
        // shown when it runs.
        if (check.status == notDetermined) {
            EXPECT_EQ(alertShownAtCompletion, std::vector<bool> { check.alert });
        }

        root->dismiss(false);
        privacyStore().setAuthorizationStatus(PrivacyService::photoLibrary, notDetermined);
    }
}
