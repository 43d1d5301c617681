/*
 * Tests the shared push-notification client through its state file. Each test drives initialize,
 * setAppId and promptForPushNotifications, then reads the file back as JSON and compares it with
 * what was given. The fixture resets the shared client before and after every test, so no state
 * carries from one test to the next. The permission answer comes through the phone's privacy
 * store. The tests therefore answer through the phone's controls and drain the store's completion
 * queue before they check the callback or the file.
 */
#include "Classes/Services/PushNotificationClient.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Device/UserNotificationCenter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Tests/Support/KitTest.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using namespace kit;
using namespace kit::testing;

namespace {

class PushNotificationClientTest : public KitTest {
protected:
    // The client is a process-wide singleton, so it is reset at both ends of every test; this
    // keeps one test's launch options or identifier out of the next.
    PushNotificationClientTest() { client.reset(); }
    ~PushNotificationClientTest() override { client.reset(); }

    nlohmann::json state() const
    {
        // The file is read afresh on each call, so every check sees what is on disk now. A missing
        // file gives null JSON, and text that does not parse does not throw because exceptions are
        // turned off in the parse call.
        auto text = FileManager::contentsOfFile(PushNotificationClient::stateFilePath());
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }

    PushNotificationClient& client = PushNotificationClient::shared();
};

}

// Everything the client holds is in its state file, and it holds only what it was given: the
// launch options, the configured identifier and the user's answer; nothing was sent anywhere.
TEST_F(PushNotificationClientTest, TheStateFileRecordsLaunchIdentifierAndAnswer)
{
    // The state file is written only once the client starts, so it must not exist before
    // initialize.
    EXPECT_FALSE(FileManager::fileExists(PushNotificationClient::stateFilePath())) << "nothing before start";
    client.initialize(PushNotificationClient::LaunchOptions { { "remoteNotification", "{\"id\": 7}" } });
    auto appId = PushNotificationClient::configuredAppId(Bundle::main());
    ASSERT_TRUE(appId) << "Info.json carries the identifier";
    EXPECT_TRUE(client.setAppId(*appId));

    auto prompter = std::make_shared<ScriptedPermissionPrompter>();
    Phone::shared().privacyStore()->setPrompter(prompter);
    std::vector<std::pair<bool, bool>> answers; // (accepted, on the main thread)
    // Each answer records whether it arrived on the main thread; the check below expects exactly
    // one answer, { true, true }.
    client.promptForPushNotifications([&](bool accepted) { answers.emplace_back(accepted, RunLoop::isMainThread()); });
    // The request is counted as soon as the prompt is asked for, so the count is 1 while the
    // answer is still null.
    EXPECT_EQ(state()["permissionRequests"], 1);
    EXPECT_EQ(state()["notificationPermission"], nullptr) << "not answered yet";
    ASSERT_TRUE(Phone::shared().controls().answerPrompt(PrivacyService::notifications, AuthorizationStatus::authorized));
    // The answer reaches the client through this queue; draining it makes the callback and the
    // file update visible before the checks.
    ASSERT_TRUE(waitForQueue(Phone::shared().privacyStore()->completionQueue()));

    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>> { { true, true } }));
    EXPECT_EQ(UserNotificationCenter::current().authorizationStatus(), AuthorizationStatus::authorized);
    // Comparing the whole object, not single keys, also proves the client wrote nothing beyond
    // these five entries.
    auto expected = nlohmann::json::parse(R"({
        "initialized": true, "launchOptions": { "remoteNotification": "{\"id\": 7}" },
        "appId": ")" + *appId + R"(", "permissionRequests": 1, "notificationPermission": "authorized" })");
    EXPECT_EQ(state(), expected);
    // Listing the folder catches any second file left beside the state file, such as a
    // half-written copy.
    auto files = FileManager::contentsOfDirectory(PushNotificationClient::stateFilePath().parent_path());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->size(), 1u) << "replaced atomically, no temporary file left";
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(PushNotificationClientTest, AbsentLaunchOptionsABadIdentifierAndNoPrompter)
{
    // Absent launch options are stored as null, not as an empty object.
    client.initialize(std::nullopt);
    EXPECT_EQ(state()["launchOptions"], nullptr);
    // Each rejected identifier prints one console line, which gives the three lines counted below;
    // none of them reaches appId in memory or in the file.
    for (auto bad : { "", "not-a-uuid", "3f1c2a9e5b7d4e219a8c0d6e4b7f2a15" })
        EXPECT_FALSE(client.setAppId(bad)) << bad;
    EXPECT_EQ(client.appId(), std::nullopt);
    EXPECT_EQ(state()["appId"], nullptr);
    EXPECT_EQ(consoleLines().size(), 3u);

    // No prompter: the platform refuses without asking, and the client records no decision.
    console().clear();
    std::optional<bool> answer;
    client.promptForPushNotifications([&](bool accepted) { answer = accepted; });
    ASSERT_TRUE(waitForQueue(Phone::shared().privacyStore()->completionQueue()));
    // A refusal without asking reports false to the caller, but the stored state stays
    // notDetermined rather than denied.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(state()["notificationPermission"], "notDetermined");
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "No permission prompter: notifications denied" });
}
