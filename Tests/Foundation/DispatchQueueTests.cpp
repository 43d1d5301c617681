/*
 * Checks kit::DispatchQueue: serial queues on their own named threads, sync that waits for earlier
 * work and runs inline when already on the queue, delayed tasks that fire only once the fixture's
 * manual clock passes their due time, idle waiting, shutdown, and the main queue driven by the run
 * loop. Work runs on other threads, so EventLog records results under a lock and each test reads
 * them only after waitForQueue has drained the queue. The last test runs outside the fixture on
 * the real clock.
 */
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Tests/Support/KitTest.hpp"

#include <atomic>
#include <future>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Collects events from several threads.
class EventLog {
public:
    void add(std::string event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // Mutable so the const events() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events; // guarded by m_mutex
};

using DispatchQueueTest = kit::testing::KitTest;

TEST_F(DispatchQueueTest, RunsTasksInOrderOnItsOwnNamedThread)
{
    auto queue = kit::DispatchQueue::create("session queue");
    EXPECT_EQ(queue->label(), "session queue");
    EventLog log;
    std::string threadName;
    for (int i = 0; i < 5; ++i)
        queue->async([&, i] { log.add(std::to_string(i)); });
    queue->async([&] {
        // Linux caps thread names at 16 bytes including the terminator; "session queue" fits.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        log.add(queue->isCurrent() ? "current" : "not current");
    });
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "0", "1", "2", "3", "4", "current" }));
    EXPECT_EQ(threadName, "session queue");
    // The test's own thread is not the queue's.
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(DispatchQueueTest, SyncWaitsForEarlierTasksAndRunsInlineOnItsOwnQueue)
{
    auto queue = kit::DispatchQueue::create("data output queue");
    auto other = kit::DispatchQueue::create("other");
    EventLog log;
    // The sync below waits for this earlier task, so "async" is logged first.
    queue->async([&] { log.add("async"); });
    queue->sync([&] {
        log.add(queue->isCurrent() ? "sync on queue" : "sync elsewhere");
        // A nested sync on the same queue runs at once instead of waiting for the outer task to
        // end.
        queue->sync([&] { log.add("nested sync runs inline"); });
        // A hop to another queue and back onto this one does not deadlock either.
        other->sync([&] {
            queue->sync([&] { log.add("back on queue"); });
        });
    });
    // A task calling sync on its own queue also runs inline; waiting for itself would block
    // forever.
    queue->async([&] { queue->sync([&] { log.add("sync from a task"); }); });
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "async", "sync on queue", "nested sync runs inline", "back on queue", "sync from a task" }));
}

TEST_F(DispatchQueueTest, AsyncAfterFiresOnlyAfterTheClockIsAdvancedPastItsDueTime)
{
    auto queue = kit::DispatchQueue::create("delayed");
    EventLog log;
    // The later due time is posted first, so firing must follow time, not order of posting.
    queue->asyncAfter(1200ms, [&] { log.add("late"); });
    queue->asyncAfter(40ms, [&] { log.add("early"); });
    queue->async([&] { log.add("now"); });

    // Neither delayed task is due at time zero; only the plain task has run.
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "now" }));

    // 39 ms is one short of the 40 ms due time.
    clock().advance(39ms);
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events().size(), 1u);

    // Exactly 40 ms is enough: reaching the due time counts.
    clock().advance(1ms);
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "now", "early" }));

    advance(2s); // through the run loop: the clock's advance observers wake the queue as well
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "now", "early", "late" }));
}

TEST_F(DispatchQueueTest, WaitUntilIdleTimesOutWhileATaskRunsAndIgnoresDelayedTasks)
{
    auto queue = kit::DispatchQueue::create("busy");
    std::promise<void> release;
    // The shared future is copied into the task, so it can block on it while the test keeps the
    // promise.
    auto released = release.get_future().share();
    queue->async([released] { released.wait(); });
    // The running task keeps the queue busy past the deadline 20 ms away.
    EXPECT_FALSE(queue->waitUntilIdle(std::chrono::steady_clock::now() + 20ms));
    release.set_value();
    EXPECT_TRUE(queue->waitUntilIdle());

    queue->asyncAfter(1s, [] { });
    // A delayed task not yet due does not count as work: with a deadline of now, the wait still
    // succeeds.
    EXPECT_TRUE(queue->waitUntilIdle(std::chrono::steady_clock::now()));
}

TEST_F(DispatchQueueTest, DestructionRunsReadyTasksAndDropsDelayedOnes)
{
    auto queue = kit::DispatchQueue::create("short-lived");
    std::atomic<int> ran { 0 };
    // Once the local copy is reset only the delayed task holds this, so its expiry shows the task
    // itself was destroyed.
    auto delayedCapture = std::make_shared<int>(0);
    std::weak_ptr<int> delayedWeak = delayedCapture;
    for (int i = 0; i < 100; ++i)
        queue->async([&] { ++ran; });
    queue->asyncAfter(1s, [&, delayedCapture] { ran += 1000; });
    delayedCapture.reset();
    // Dropping the last reference runs all 100 ready tasks before it returns; the delayed one
    // never runs, or ran would be 1100.
    queue.reset();
    EXPECT_EQ(ran.load(), 100);
    EXPECT_TRUE(delayedWeak.expired());
}

TEST_F(DispatchQueueTest, AQueueDestroyedOnItsOwnThreadDoesNotDeadlock)
{
    auto queue = kit::DispatchQueue::create("self-owned");
    std::promise<void> destroyed;
    auto done = destroyed.get_future();
    // The last reference goes away inside the queue's own task.
    queue->async([owned = queue, &destroyed]() mutable {
        owned.reset();
        destroyed.set_value();
    });
    // The test's reference goes first, leaving the task's copy as the last one.
    queue.reset();
    // A 10 s bound turns a deadlock into a failure instead of a hang.
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
}

TEST_F(DispatchQueueTest, MainQueueRunsOnTheRunLoopAndSyncFromAnotherThreadWaitsForIt)
{
    // The test body runs on the main thread, so the main queue is current here.
    auto main = kit::DispatchQueue::main();
    EXPECT_TRUE(main->isMain());
    EXPECT_TRUE(main->isCurrent());
    EventLog log;
    auto queue = kit::DispatchQueue::create("worker");
    queue->async([&] {
        EXPECT_FALSE(main->isCurrent());
        // This sync ran on the main thread, so the main run loop must turn while the test thread
        // waits in waitForQueue below.
        main->sync([&] { log.add(kit::RunLoop::isMainThread() ? "sync on main" : "wrong thread"); });
        log.add("after sync");
    });
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(log.events(), (std::vector<std::string> { "sync on main", "after sync" }));

    // Already on the main thread, a main sync runs inline at once.
    main->sync([&] { log.add("inline on main"); });
    EXPECT_EQ(log.events().back(), "inline on main");
}

TEST_F(DispatchQueueTest, ManyThreadsPostingConcurrentlyLoseNothing)
{
    auto queue = kit::DispatchQueue::create("target");
    std::atomic<int> ran { 0 };
    std::vector<std::shared_ptr<kit::DispatchQueue>> posters;
    // Four posters each post 250 tasks, 1000 in all.
    for (int p = 0; p < 4; ++p) {
        posters.push_back(kit::DispatchQueue::create("poster " + std::to_string(p)));
        posters.back()->async([&] {
            for (int i = 0; i < 250; ++i) {
                queue->async([&] { ++ran; });
                // Every 50th iteration, five times per poster, a sync mixes a wait into the
                // posting.
                if (i % 50 == 0)
                    queue->sync([] { });
            }
        });
    }
    // Posters are drained first so every task they post is queued before the target is drained.
    for (auto& poster : posters)
        ASSERT_TRUE(waitForQueue(*poster));
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_EQ(ran.load(), 1000);
}

}

namespace {

TEST(DispatchQueueRealClock, AsyncAfterWaitsOnTheRealClock)
{
    // setCurrent(nullptr) is what puts this test on the real clock, as the 20 ms lower bound
    // checks.
    kit::Clock::setCurrent(nullptr);
    auto queue = kit::DispatchQueue::create("real clock");
    auto start = std::chrono::steady_clock::now();
    std::promise<std::chrono::steady_clock::time_point> fired;
    auto when = fired.get_future();
    queue->asyncAfter(20ms, [&] { fired.set_value(std::chrono::steady_clock::now()); });
    // 10 s bounds the wait so a task that never fires fails instead of hanging.
    ASSERT_EQ(when.wait_for(10s), std::future_status::ready);
    EXPECT_GE(when.get() - start, 20ms);
}

}
