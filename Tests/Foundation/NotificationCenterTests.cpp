/*
 * Checks kit::NotificationCenter: delivery by name and sender object in the order observers were
 * added, user info, removal by token, observers changed during a post, weak targets, and posting
 * from several threads. An observer matches when its name is empty or equal and its object is null
 * or the same pointer. The center keeps each observer until it is removed, whether or not the
 * caller kept the token.
 */
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Tests/Support/KitTest.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using NotificationCenterTest = kit::testing::KitTest;

TEST_F(NotificationCenterTest, DeliversByNameAndObjectInRegistrationOrderWithUserInfo)
{
    auto& center = kit::NotificationCenter::defaultCenter();
    int session = 0, otherSession = 0;
    std::vector<std::string> calls;
    // Filtered on &session, so the post from otherSession skips it.
    center.addObserver("sessionRuntimeError", &session, [&](const kit::Notification& note) {
        // A null pointer means the key is missing; -1 marks that case.
        auto* code = note.userInfoValue<int>("code");
        calls.push_back("filtered " + std::to_string(code ? *code : -1));
    });
    center.addObserver("sessionRuntimeError", nullptr, [&](const kit::Notification& note) {
        calls.push_back(std::string("any object ") + (note.object == &session ? "session" : "other"));
    });
    // An empty name with no object matches every post.
    center.addObserver("", nullptr, [&](const kit::Notification& note) { calls.push_back("every name " + note.name); });

    center.post("sessionRuntimeError", &session, { { "code", 7 } });
    center.post("sessionRuntimeError", &otherSession);
    center.post("permissionsAccepted");

    // For each post, observers run in the order they were added; permissionsAccepted reaches only
    // the catch-all.
    EXPECT_EQ(calls, (std::vector<std::string> { "filtered 7", "any object session", "every name sessionRuntimeError",
                         "any object other", "every name sessionRuntimeError", "every name permissionsAccepted" }));
}

TEST_F(NotificationCenterTest, RemovalIsExplicitAndTokensMayBeDropped)
{
    kit::NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("ping", nullptr, [&](const kit::Notification&) { ++calls; });
    // Dropping the token does not remove the observer; it keeps running and still counts at the
    // end.
    center.addObserver("ping", nullptr, [&](const kit::Notification&) { ++calls; }); // token dropped at once
    center.post("ping");
    EXPECT_EQ(calls, 2);
    center.removeObserver(token);
    center.post("ping");
    EXPECT_EQ(calls, 3);
    center.removeObserver(token); // twice is harmless
    // The one left is the observer whose token was dropped.
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationCenterTest, ObserversAddedOrRemovedDuringDeliveryAreSafe)
{
    kit::NotificationCenter center;
    std::vector<std::string> calls;
    std::shared_ptr<kit::NotificationObserver> second;
    center.addObserver("ping", nullptr, [&](const kit::Notification&) {
        calls.push_back("first");
        center.removeObserver(second); // removed before its turn: not called
        // An observer added during a post does not run in that post, only from the next one.
        center.addObserver("ping", nullptr, [&](const kit::Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("ping", nullptr, [&](const kit::Notification&) { calls.push_back("second"); });
    center.post("ping");
    EXPECT_EQ(calls, (std::vector<std::string> { "first" }));
    center.post("ping");
    // On the second post, second is gone and the observer added in the first post runs after
    // first; the one added now waits.
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "first", "added" }));
}

struct Controller {
    std::vector<std::string> received;
    void sessionWasInterruptedWithNotification(const kit::Notification& note) { received.push_back(note.name); }
};

TEST_F(NotificationCenterTest, WeakTargetObserverDoesNothingOnceTheTargetIsGone)
{
    kit::NotificationCenter center;
    auto controller = std::make_shared<Controller>();
    std::weak_ptr<Controller> weak = controller;
    // The member-function form, bound to a weak target.
    center.addObserver("sessionWasInterrupted", nullptr, weak, &Controller::sessionWasInterruptedWithNotification);
    int closureCalls = 0;
    center.addObserver("sessionWasInterrupted", nullptr, weak, [&](Controller&, const kit::Notification&) { ++closureCalls; });
    center.post("sessionWasInterrupted");
    EXPECT_EQ(controller->received, (std::vector<std::string> { "sessionWasInterrupted" }));
    EXPECT_EQ(closureCalls, 1);
    controller.reset();
    EXPECT_TRUE(weak.expired()); // the center does not keep the target alive
    // With the target gone both observers are skipped, so neither the list nor the count changes.
    center.post("sessionWasInterrupted");
    EXPECT_EQ(closureCalls, 1);
}

TEST_F(NotificationCenterTest, PostingFromSeveralThreadsDeliversEveryNotification)
{
    kit::NotificationCenter center;
    std::atomic<int> calls { 0 };
    center.addObserver("frame", nullptr, [&](const kit::Notification&) { ++calls; });
    std::vector<std::shared_ptr<kit::DispatchQueue>> queues;
    // Four queues of 100 posts each make the 400 deliveries expected below.
    for (int q = 0; q < 4; ++q) {
        queues.push_back(kit::DispatchQueue::create("poster " + std::to_string(q)));
        queues.back()->async([&] {
            for (int i = 0; i < 100; ++i) {
                center.post("frame");
                // Adding and removing while others post must not lose posts or leave stray
                // observers.
                auto token = center.addObserver("other", nullptr, [](const kit::Notification&) { });
                center.removeObserver(token);
            }
        });
    }
    for (auto& queue : queues)
        ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(calls.load(), 400);
    // Only the frame observer remains after all the churn.
    EXPECT_EQ(center.observerCount(), 1u);
}

}
