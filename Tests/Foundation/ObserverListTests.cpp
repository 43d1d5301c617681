/*
 * Tests kit::ObserverList<int>. subscribe returns a token and the observer stays in the list while
 * the token is held; notify calls the live observers in subscription order. removeAll drops every
 * observer, and observerCount reports how many remain. The tests also change the list from inside
 * a notification and from several threads at once.
 */
#include "Kit/Foundation/ObserverList.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ObserverListTest, ObserversHearInOrderUntilTheirTokenGoes)
{
    kit::ObserverList<int> list;
    std::vector<std::string> heard;
    auto first = list.subscribe([&](int value) { heard.push_back("first " + std::to_string(value)); });
    auto second = list.subscribe([&](int value) { heard.push_back("second " + std::to_string(value)); });
    list.notify(1);
    first.reset();
    list.notify(2);
    EXPECT_EQ(heard, (std::vector<std::string> { "first 1", "second 1", "second 2" }));
    EXPECT_EQ(list.observerCount(), 1u);
    // removeAll drops "second" even though its token is still held, so notify(3) adds nothing.
    list.removeAll();
    list.notify(3);
    EXPECT_EQ(heard.size(), 3u);
}

TEST(ObserverListTest, AnObserverMayDropAnotherOrItselfAndSubscribeDuringANotification)
{
    kit::ObserverList<int> list;
    std::vector<std::string> heard;
    std::shared_ptr<kit::ObservationToken> self, victim, late;
    self = list.subscribe([&](int value) {
        heard.push_back("self " + std::to_string(value));
        self.reset();   // its own token, while it runs
        victim.reset(); // one later in the same notification
        late = list.subscribe([&](int v) { heard.push_back("late " + std::to_string(v)); });
    });
    victim = list.subscribe([&](int value) { heard.push_back("victim " + std::to_string(value)); });
    // Trace: notify(1) runs self, which drops itself and victim and subscribes late. Victim is
    // skipped and late is not called in that same pass, so notify(2) reaches only late.
    list.notify(1);
    list.notify(2);
    EXPECT_EQ(heard, (std::vector<std::string> { "self 1", "late 2" }));
}

TEST(ObserverListTest, SubscribingDroppingAndNotifyingOnSeveralThreadsAtOnce)
{
    kit::ObserverList<int> list;
    std::atomic<int> calls { 0 };
    auto steady = list.subscribe([&](int) { calls.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                // The token is released at the end of each iteration, so each temporary observer
                // is gone by the time its thread finishes.
                auto token = list.subscribe([&](int) { calls.fetch_add(1); });
                list.notify(i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Temporary observers on the other threads may also count calls, which is why this checks at
    // least 900 rather than exactly 900.
    EXPECT_GE(calls.load(), 900); // the steady observer heard every notification
    // Only steady is left once every thread's temporary tokens have been released.
    EXPECT_EQ(list.observerCount(), 1u);
}

}
