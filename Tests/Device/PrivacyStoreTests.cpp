/*
 * Tests for the privacy store: statuses that persist in privacy.json under the device directory,
 * recovery from a corrupt file, which statuses each service accepts, and how requests are answered
 * through a prompter. A prompter may answer at once from a script or policy, keep a prompt open
 * until PhoneControls answers it, or be absent. The fixture's request() records each completion
 * under a mutex, because completions run on the store's completion queue. answers() waits for that
 * queue to drain before reading. Each phone reset reloads the store from the file, which is how
 * persistence is checked.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tests/Support/KitTest.hpp"

#include <nlohmann/json.hpp>
#include <thread>

namespace {

using kit::AuthorizationStatus;
using kit::PrivacyService;
using Json = nlohmann::json;
using Policy = kit::ScriptedPermissionPrompter::Policy;

// The phone's store, and what its completions received (they run on the store's own queue).
class PrivacyStoreTest : public kit::testing::KitTest {
protected:
    // Fetched at each call, so after a reset the tests use whatever store the phone then holds.
    std::shared_ptr<kit::PrivacyStore> store() { return kit::Phone::shared().privacyStore(); }
    std::filesystem::path file() { return kit::Sandbox::deviceDirectory() / "privacy.json"; }

    // Shared by the store, which presents prompts, and the test, which queues answers and reads
    // presentedPrompts().
    std::shared_ptr<kit::ScriptedPermissionPrompter> installPrompter(Policy policy)
    {
        auto prompter = std::make_shared<kit::ScriptedPermissionPrompter>(policy);
        store()->setPrompter(prompter);
        return prompter;
    }

    // The completion receives only a status, so the service is captured alongside it.
    void request(PrivacyService service)
    {
        store()->requestAuthorization(service, [this, service](AuthorizationStatus status) {
            std::lock_guard lock(m_mutex);
            m_answers.push_back({ service, status });
        });
    }

    // Draining the completion queue first ensures every completion already posted has run. An
    // EXPECT is used because an ASSERT cannot return a value.
    std::vector<std::pair<PrivacyService, AuthorizationStatus>> answers()
    {
        EXPECT_TRUE(waitForQueue(store()->completionQueue()));
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    // Completions write on the store's queue while the test thread reads.
    std::mutex m_mutex;
    std::vector<std::pair<PrivacyService, AuthorizationStatus>> m_answers; // guarded by m_mutex
};

TEST_F(PrivacyStoreTest, StatusesSurviveAReloadAndTheFileNamesThem)
{
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::notDetermined);
    EXPECT_TRUE(store()->setAuthorizationStatus(PrivacyService::camera, AuthorizationStatus::authorized));
    EXPECT_TRUE(store()->setAuthorizationStatus(PrivacyService::microphone, AuthorizationStatus::denied));
    EXPECT_TRUE(store()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::limited));

    // Each successful set writes the file. Keys and values are names, and a service never set is
    // written as notDetermined.
    auto text = kit::FileManager::contentsOfFile(file());
    ASSERT_TRUE(text);
    EXPECT_EQ(Json::parse(*text), Json({ { "camera", "authorized" }, { "microphone", "denied" }, { "photoLibrary", "limited" }, { "notifications", "notDetermined" } }));

    // The reset reloads the statuses from the file.
    kit::Phone::shared().reset();
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::authorized);
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::microphone), AuthorizationStatus::denied);
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::photoLibrary), AuthorizationStatus::limited);
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::notifications), AuthorizationStatus::notDetermined);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(PrivacyStoreTest, CorruptFileReadsAllNotDeterminedIsKeptAsideAndNewChangesPersist)
{
    // These cover text that is not JSON, a non-object, an unknown status, limited for the camera,
    // and a non-string value. Each one names the first service that failed.
    const std::pair<const char*, const char*> cases[] = {
        { "{\"camera\": \"authorized\"", "not valid JSON" },
        { "[\"authorized\"]", "not a JSON object" },
        { "{\"camera\": \"authorized\", \"microphone\": \"maybe\"}", "no status for microphone" },
        { "{\"camera\": \"limited\"}", "no status for camera" },
        { "{\"camera\": 3}", "no status for camera" },
    };
    for (auto& [text, problem] : cases) {
        console().clear();
        // Removing an earlier copy ensures that this case's text is the one kept aside.
        kit::FileManager::removeItem(file().string() + ".corrupt");
        ASSERT_TRUE(kit::FileManager::writeAtomically(file(), std::string_view(text)));
        // The reset loads the bad file: every service reads notDetermined, and exactly one line
        // explains why.
        kit::Phone::shared().reset();
        for (auto service : kit::allPrivacyServices)
            EXPECT_EQ(store()->authorizationStatus(service), AuthorizationStatus::notDetermined) << text;
        ASSERT_EQ(consoleLines().size(), 1u) << text;
        EXPECT_EQ(consoleLines()[0], "PrivacyStore: unable to read " + file().string() + " (" + problem + "), every permission not determined; the file was kept as privacy.json.corrupt");
        // The kept copy holds the bad text unchanged.
        EXPECT_EQ(kit::FileManager::contentsOfFile(file().string() + ".corrupt"), text);
    }
    // After a corrupt load, a new change is still written and survives the next reset.
    store()->setAuthorizationStatus(PrivacyService::camera, AuthorizationStatus::denied);
    kit::Phone::shared().reset();
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::denied);
}

TEST_F(PrivacyStoreTest, LimitedIsOnlyThePhotoLibrarysAndAccessFollowsTheStatus)
{
    // Limited is refused for the camera: the call returns false, prints, and leaves the status as
    // it was.
    EXPECT_FALSE(store()->setAuthorizationStatus(PrivacyService::camera, AuthorizationStatus::limited));
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "PrivacyStore: limited is not a status of camera" });
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::notDetermined);

    // The statuses are applied in sequence to one store. Access is granted for authorized and for
    // the photo library's limited, and refused for notDetermined, restricted and denied.
    const struct {
        PrivacyService service;
        AuthorizationStatus status;
        bool access;
    } cases[] = {
        { PrivacyService::camera, AuthorizationStatus::notDetermined, false },
        { PrivacyService::camera, AuthorizationStatus::restricted, false },
        { PrivacyService::camera, AuthorizationStatus::denied, false },
        { PrivacyService::camera, AuthorizationStatus::authorized, true },
        { PrivacyService::microphone, AuthorizationStatus::authorized, true },
        { PrivacyService::photoLibrary, AuthorizationStatus::limited, true },
        { PrivacyService::photoLibrary, AuthorizationStatus::denied, false },
    };
    for (auto& c : cases) {
        ASSERT_TRUE(store()->setAuthorizationStatus(c.service, c.status));
        EXPECT_EQ(store()->hasAccess(c.service), c.access) << kit::privacyServiceName(c.service) << " " << kit::authorizationStatusName(c.status);
    }
}

// Scripted answers are used first, one per prompt in request order, and the policy answers the
// rest. With one scripted authorized under alwaysDeny, the camera is authorized, and the
// microphone and photo library are denied.
TEST_F(PrivacyStoreTest, PromptPoliciesAndScriptedAnswersAreStoredAndCompleteTheRequests)
{
    const struct {
        const char* name;
        Policy policy;
        std::vector<AuthorizationStatus> script;
        AuthorizationStatus camera, microphone, photoLibrary;
    } cases[] = {
        { "always allow", Policy::alwaysAllow, {}, AuthorizationStatus::authorized, AuthorizationStatus::authorized, AuthorizationStatus::authorized },
        { "always deny", Policy::alwaysDeny, {}, AuthorizationStatus::denied, AuthorizationStatus::denied, AuthorizationStatus::denied },
        { "script first, then the policy", Policy::alwaysDeny, { AuthorizationStatus::authorized },
            AuthorizationStatus::authorized, AuthorizationStatus::denied, AuthorizationStatus::denied },
        { "the photo library answered limited", Policy::alwaysAllow, { AuthorizationStatus::denied, AuthorizationStatus::denied, AuthorizationStatus::limited },
            AuthorizationStatus::denied, AuthorizationStatus::denied, AuthorizationStatus::limited },
    };
    for (auto& c : cases) {
        // Removing the file before the reset makes every service start undecided, rather than
        // inheriting the previous case's answers.
        kit::FileManager::removeItem(file());
        kit::Phone::shared().reset();
        auto prompter = installPrompter(c.policy);
        for (auto answer : c.script)
            prompter->enqueueAnswer(answer);
        request(PrivacyService::camera);
        request(PrivacyService::microphone);
        request(PrivacyService::photoLibrary);
        request(PrivacyService::camera); // decided by now: no second prompt
        auto got = answers();
        std::vector<std::pair<PrivacyService, AuthorizationStatus>> expected {
            { PrivacyService::camera, c.camera }, { PrivacyService::microphone, c.microphone },
            { PrivacyService::photoLibrary, c.photoLibrary }, { PrivacyService::camera, c.camera },
        };
        // m_answers accumulates across cases, so only the last four belong to this case.
        EXPECT_EQ(std::vector(got.end() - 4, got.end()), expected) << c.name;
        // Only three prompts are shown, because the second camera request is answered from the
        // stored status.
        EXPECT_EQ(prompter->presentedPrompts(), (std::vector { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })) << c.name;
        // Another reset shows that the answer was written to the file.
        kit::Phone::shared().reset();
        EXPECT_EQ(store()->authorizationStatus(PrivacyService::photoLibrary), c.photoLibrary) << c.name;
    }
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(PrivacyStoreTest, AnOpenPromptWaitsForTheScriptAndAnswersEveryoneWaitingOnIt)
{
    // With waitForAnswer, prompts stay open until PhoneControls answers them. The two camera
    // requests share one open prompt, so only two prompts are presented.
    auto prompter = installPrompter(Policy::waitForAnswer);
    bool granted = false;
    store()->requestAccess(PrivacyService::camera, [&](bool answer) { granted = answer; });
    request(PrivacyService::camera);
    request(PrivacyService::microphone);
    EXPECT_TRUE(answers().empty());
    EXPECT_EQ(prompter->presentedPrompts(), (std::vector { PrivacyService::camera, PrivacyService::microphone }));
    EXPECT_EQ(store()->pendingPrompts(), (std::vector { PrivacyService::camera, PrivacyService::microphone }));

    auto& controls = kit::Phone::shared().controls();
    // Without a service, the oldest open prompt is answered. Limited is refused for the camera,
    // and that prompt stays open.
    EXPECT_FALSE(controls.answerPrompt(AuthorizationStatus::limited)); // not a camera answer
    EXPECT_TRUE(controls.answerPrompt(AuthorizationStatus::authorized)); // the oldest: camera
    // One answer completes both camera waiters: requestAccess receives true and request() records
    // authorized.
    EXPECT_EQ(answers(), (std::vector<std::pair<PrivacyService, AuthorizationStatus>> { { PrivacyService::camera, AuthorizationStatus::authorized } }));
    EXPECT_TRUE(granted);
    // With a service named, that service's prompt is answered, even when it is not the oldest.
    EXPECT_TRUE(controls.answerPrompt(PrivacyService::microphone, AuthorizationStatus::denied));
    EXPECT_EQ(answers().size(), 2u);
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::microphone), AuthorizationStatus::denied);

    // With nothing open, both forms fail and print, and the camera keeps its status.
    EXPECT_FALSE(controls.answerPrompt(AuthorizationStatus::authorized));
    EXPECT_FALSE(controls.answerPrompt(PrivacyService::camera, AuthorizationStatus::denied));
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::camera), AuthorizationStatus::authorized);
    EXPECT_EQ(consoleLines(), (std::vector<std::string> {
        "PrivacyStore: limited is not an answer to the camera prompt",
        "PhoneControls: no permission prompt is open",
        "PrivacyStore: no camera prompt is open",
    }));
}

TEST_F(PrivacyStoreTest, SettingADecidedStatusAnswersTheOpenPromptAndALateReplyIsIgnored)
{
    // A prompter that keeps its reply, like a dialog still on screen.
    struct HeldPrompter final : kit::PermissionPrompter {
        // Stores the reply without calling it, so the prompt stays open until the test replies.
        void present(PrivacyService, Reply r) override { reply = std::move(r); }
        Reply reply;
    };
    auto prompter = std::make_shared<HeldPrompter>();
    store()->setPrompter(prompter);
    std::vector<kit::PrivacyStore::Change> changes;
    auto token = store()->changes().subscribe([&](const kit::PrivacyStore::Change& change) { changes.push_back(change); });

    request(PrivacyService::photoLibrary);
    ASSERT_TRUE(prompter->reply);
    // Setting a decided status through the controls answers the open prompt with that status and
    // empties the pending list.
    EXPECT_TRUE(kit::Phone::shared().controls().setPermission(PrivacyService::photoLibrary, AuthorizationStatus::limited));
    EXPECT_EQ(answers(), (std::vector<std::pair<PrivacyService, AuthorizationStatus>> { { PrivacyService::photoLibrary, AuthorizationStatus::limited } }));
    EXPECT_TRUE(store()->pendingPrompts().empty());

    // The late reply changes nothing: the status stays limited, no second completion runs, and
    // only one change is published.
    prompter->reply(AuthorizationStatus::authorized);
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::photoLibrary), AuthorizationStatus::limited);
    EXPECT_EQ(answers().size(), 1u);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].status, AuthorizationStatus::limited);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(PrivacyStoreTest, CompletionsRunOnThePrivacyQueueNeverOnTheCallersOrTheMainThread)
{
    installPrompter(Policy::alwaysAllow);
    // Draining the main run loop first, because the test's own thread is the main thread.
    kit::RunLoop::main().runUntilIdle(); // this thread is the main thread
    ASSERT_TRUE(kit::RunLoop::isMainThread());
    struct Seen {
        std::thread::id thread;
        bool main;
        bool onPrivacyQueue;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    // The store is captured by value, so it stays alive for completions that run later.
    auto record = [&, store = store()](bool) {
        std::lock_guard lock(mutex);
        seen.push_back({ std::this_thread::get_id(), kit::RunLoop::isMainThread(), store->completionQueue().isCurrent() });
    };
    store()->requestAccess(PrivacyService::camera, record); // prompted, answered at once
    store()->requestAccess(PrivacyService::camera, record); // decided
    store()->requestAccess(PrivacyService::notifications, record);
    // A request from another queue must also complete on the privacy queue.
    auto other = kit::DispatchQueue::create("caller");
    other->async([&] { store()->requestAccess(PrivacyService::camera, record); });
    // The caller queue must finish first, so its request is posted before the completion queue is
    // drained.
    EXPECT_TRUE(other->waitUntilIdle());
    EXPECT_TRUE(waitForQueue(store()->completionQueue()));
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 4u);
    for (auto& s : seen) {
        // Even the already-decided requests complete on the queue, never inline on the caller's
        // thread.
        EXPECT_NE(s.thread, std::this_thread::get_id());
        EXPECT_FALSE(s.main);
        EXPECT_TRUE(s.onPrivacyQueue);
    }
}

TEST_F(PrivacyStoreTest, WithoutAPrompterARequestIsDeniedButStaysUndecided)
{
    bool granted = true;
    // With no prompter, the request completes with false and prints. The status stays
    // notDetermined, so a later prompter can still ask.
    store()->requestAccess(PrivacyService::microphone, [&](bool answer) { granted = answer; });
    EXPECT_TRUE(waitForQueue(store()->completionQueue()));
    EXPECT_FALSE(granted);
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "No permission prompter: microphone denied" });
    EXPECT_EQ(store()->authorizationStatus(PrivacyService::microphone), AuthorizationStatus::notDetermined);

    installPrompter(Policy::alwaysAllow);
    // Once a prompter is installed, the same service is prompted and its answer is stored.
    request(PrivacyService::microphone);
    EXPECT_EQ(answers(), (std::vector<std::pair<PrivacyService, AuthorizationStatus>> { { PrivacyService::microphone, AuthorizationStatus::authorized } }));
}

}
