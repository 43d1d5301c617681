#include "Tests/Permissions/PermissionsTest.hpp"

#include "Classes/Presentation/Modules/Permissions/PermissionsPresenter.hpp"
#include "Classes/Support/DisposeBagImpl.hpp"
#include "Kit/Foundation/FileManager.hpp"

#include <optional>
#include <string>
#include <vector>

using namespace kit;
using namespace kit::testing;

namespace {

using enum PrivacyService;

struct WalkCase {
    const char* name;
    bool multiCamSupported;
    AuthorizationStatus cameraAnswer;
    AuthorizationStatus microphoneAnswer;
    std::optional<AuthorizationStatus> notificationsAnswer; // asked only on a multi-camera phone
    std::vector<std::string> consoleLines;
};

const WalkCase walkCases[] = {
    { "everythingAllowed", true, AuthorizationStatus::authorized, AuthorizationStatus::authorized, AuthorizationStatus::authorized,
        { "User accepted notifications: true" } },
    { "everythingRefused", true, AuthorizationStatus::denied, AuthorizationStatus::denied, AuthorizationStatus::denied,
        { "User accepted notifications: false" } },
    { "cameraRefusedNotificationsAllowed", true, AuthorizationStatus::denied, AuthorizationStatus::authorized, AuthorizationStatus::authorized,
        { "User accepted notifications: true" } },
    { "singleCameraPhoneNeverAsksForNotifications", false, AuthorizationStatus::authorized, AuthorizationStatus::denied, std::nullopt, {} },
};

class PermissionsWalkTest : public PermissionsTest, public ::testing::WithParamInterface<WalkCase> { };

}

// Each prompt opens only once the one before it was answered; whatever the answers, the flag is
// written and then the notification posted, on the main thread, once.
TEST_P(PermissionsWalkTest, ContinueWalksThePromptsInOrderAndFinishesWhateverTheAnswers)
{
    auto& walk = GetParam();
    show(walk.multiCamSupported);
    EXPECT_TRUE(openPrompts().empty()) << "nothing is asked before continue";

    tapContinue();
    EXPECT_EQ(openPrompts(), std::vector { camera });
    answer(camera, walk.cameraAnswer);
    EXPECT_EQ(openPrompts(), std::vector { microphone });
    EXPECT_EQ(posts, 0);
    answer(microphone, walk.microphoneAnswer);
    if (walk.notificationsAnswer) {
        EXPECT_EQ(openPrompts(), std::vector { notifications });
        EXPECT_EQ(posts, 0);
        answer(notifications, *walk.notificationsAnswer);
    }

    EXPECT_TRUE(openPrompts().empty());
    std::vector<PrivacyService> asked { camera, microphone };
    if (walk.notificationsAnswer)
        asked.push_back(notifications);
    EXPECT_EQ(prompter->presentedPrompts(), asked);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(flagWhenPosted) << "the flag is written before the post";
    EXPECT_TRUE(postedOnMainThread);
    EXPECT_TRUE(UserDefaults(UserDefaults::standard().filePath()).boolForKey("arePermissionsAccepted")) << "synchronised to the file";
    EXPECT_EQ(consoleLines(), walk.consoleLines);
}

INSTANTIATE_TEST_SUITE_P(Walks, PermissionsWalkTest, ::testing::ValuesIn(walkCases), [](const ::testing::TestParamInfo<WalkCase>& walk) { return std::string(walk.param.name); });

// The module goes away with its screen while a prompt is open: a chain that finds its presenter
// gone at a later step stops without writing or posting; once the notification prompt is open,
// the flag is not written but the notification still goes out.
TEST_F(PermissionsTest, AChainWhosePresenterIsGoneStopsOrOnlyPosts)
{
    struct Case {
        PrivacyService openWhenReleased;
        int posts;
        std::vector<std::string> consoleLines;
    };
    for (auto [openWhenReleased, expectedPosts, lines] : { Case { camera, 0, {} }, Case { microphone, 0, {} },
             Case { notifications, 1, { "User accepted notifications: true" } } }) {
        SCOPED_TRACE(std::string(privacyServiceName(openWhenReleased)));
        FileManager::removeItem(privacyStore().filePath()); // every round starts undecided
        show();
        posts = 0;
        console().clear();
        tapContinue();
        for (auto service : { camera, microphone, notifications }) {
            if (service == openWhenReleased) {
                release();
                answer(service, AuthorizationStatus::authorized);
                break;
            }
            answer(service, AuthorizationStatus::authorized);
        }
        EXPECT_TRUE(openPrompts().empty()) << "the chain stopped";
        EXPECT_EQ(posts, expectedPosts);
        EXPECT_FALSE(UserDefaults::standard().boolForKey("arePermissionsAccepted"));
        EXPECT_EQ(consoleLines(), lines);
    }
}

// Two quick taps start two chains; they share each open prompt, and each finishes on its own.
TEST_F(PermissionsTest, TwoQuickTapsRunTwoChainsThatShareThePrompts)
{
    show();
    tapContinue();
    tapContinue();
    EXPECT_EQ(openPrompts(), std::vector { camera });
    answer(camera, AuthorizationStatus::authorized);
    answer(microphone, AuthorizationStatus::authorized);
    answer(notifications, AuthorizationStatus::denied);

    EXPECT_EQ(prompter->presentedPrompts(), (std::vector { camera, microphone, notifications })) << "one prompt each";
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "User accepted notifications: false", "User accepted notifications: false" }));
}

// A second onboarding on a phone that already decided asks nothing and finishes at once.
TEST_F(PermissionsTest, DecidedPermissionsFinishWithoutAPrompt)
{
    show();
    for (auto service : { camera, microphone, notifications })
        Phone::shared().controls().setPermission(service, AuthorizationStatus::denied);
    tapContinue();
    EXPECT_TRUE(prompter->presentedPrompts().empty());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "User accepted notifications: false" });
}

// The screen's dispose bag is all that keeps the module: with its view loaded, the animation
// playing and a prompt open, letting the screen go releases presenter, interactor and router.
TEST_F(PermissionsTest, ReleasingTheScreenReleasesPresenterInteractorAndRouter)
{
    show();
    tapContinue();
    auto bag = std::dynamic_pointer_cast<DisposeBagImpl>(controller->disposeBag());
    ASSERT_TRUE(bag);
    ASSERT_EQ(bag->disposables().size(), 1u) << "the presenter, once";
    auto presenter = std::static_pointer_cast<PermissionsPresenter>(bag->disposables().front());
    bag.reset();
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->view(), std::static_pointer_cast<PermissionsViewInput>(controller)) << "the presenter's view is the screen";
    std::weak_ptr<PermissionsPresenter> weakPresenter = presenter;
    std::weak_ptr<PermissionsInteractorProtocol> interactor = presenter->interactor();
    std::weak_ptr<PermissionsRouterProtocol> router = presenter->router();
    std::weak_ptr<PermissionsViewController> screen = controller;
    presenter.reset();

    release();
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(interactor.expired());
    EXPECT_TRUE(router.expired());
    EXPECT_EQ(openPrompts(), std::vector { camera }) << "the platform's prompt stays open on its own";
}
