/*
 * Tests the main kit::RunLoop under the fixture's test clock. advance moves that clock and runs
 * whatever falls due; runUntilIdle runs only what is due now. Posted tasks, repeating timers and
 * work on the main DispatchQueue share one ordering by due time, with ties broken by posting
 * order. The tests also cover cancel, reset, posting from another thread, and one test on the real
 * clock.
 */
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Timer.hpp"
#include "Tests/Support/KitTest.hpp"

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Adds a log of events stamped with milliseconds since the test began, so expected orders can be
// written as plain strings.
class RunLoopTest : public kit::testing::KitTest {
protected:
    std::vector<std::string> events;
    // For example, a task run when the clock reads 100 ms logs "task 100@100".
    void log(std::string event) { events.push_back(std::move(event) + "@" + std::to_string(elapsedMilliseconds())); }
    long elapsedMilliseconds() const { return std::chrono::duration_cast<std::chrono::milliseconds>(kit::Clock::current()->now() - m_start).count(); }

private:
    // Read when the fixture is constructed, after its base class, so elapsed times count from the
    // start of each test.
    kit::Clock::TimePoint m_start { kit::Clock::current()->now() };
};

TEST_F(RunLoopTest, RunsTasksAndTimersInDueOrderWithTiesInPostingOrder)
{
    auto& loop = kit::RunLoop::main();
    loop.postAfter(300ms, [&] { log("task 300"); });
    auto timer = kit::Timer::scheduledTimer(100ms, true, [&](kit::Timer&) { log("tick"); });
    loop.postAfter(100ms, [&] { log("task 100"); }); // due with the first tick, posted after it
    // "task 300" was posted before the tick due at 300 ms was scheduled (at 200 ms), so it runs first.
    loop.post([&] { log("now 1"); });
    // The main DispatchQueue feeds the same loop, so this runs right after "now 1", which was
    // posted before it.
    kit::DispatchQueue::main()->async([&] { log("now 2"); });
    kit::DispatchQueue::main()->asyncAfter(250ms, [&] { log("main queue 250"); });

    advance(350ms);
    // The timer repeats, so it is invalidated to stop further ticks being scheduled once the
    // checks are done.
    timer->invalidate();

    EXPECT_EQ(events, (std::vector<std::string> { "now 1@0", "now 2@0", "tick@100", "task 100@100", "tick@200",
                          "main queue 250@250", "task 300@300", "tick@300" }));
    EXPECT_EQ(elapsedMilliseconds(), 350);
}

TEST_F(RunLoopTest, RunUntilIdleRunsWhatTasksPostForNowButNothingLater)
{
    auto& loop = kit::RunLoop::main();
    loop.post([&] {
        log("outer");
        loop.post([&] {
            log("inner");
            loop.post([&] { log("innermost"); });
        });
        loop.postAfter(1ms, [&] { log("later"); });
    });

    // runUntilIdle returns how many tasks it ran. Outer, inner and innermost are each posted for
    // now and all run; "later" is due at 1 ms and is left.
    EXPECT_EQ(runUntilIdle(), 3u);
    EXPECT_EQ(events, (std::vector<std::string> { "outer@0", "inner@0", "innermost@0" }));
    // The one pending task is "later".
    EXPECT_EQ(loop.pendingCount(), 1u);
    advance(1ms);
    EXPECT_EQ(events.back(), "later@1");
}

TEST_F(RunLoopTest, TaskPostedDuringAdvanceRunsAtTheTimeItWasPosted)
{
    auto& loop = kit::RunLoop::main();
    loop.postAfter(200ms, [&] {
        log("first");
        // The 50 ms delay counts from 200 ms, the clock time when advance ran "first", so
        // "follow-up" runs at 250 ms rather than 50 ms or after the full second.
        loop.postAfter(50ms, [&] { log("follow-up"); });
    });
    advance(1s);
    EXPECT_EQ(events, (std::vector<std::string> { "first@200", "follow-up@250" }));
}

TEST_F(RunLoopTest, CancelAndResetDropPendingTasks)
{
    auto& loop = kit::RunLoop::main();
    auto ticket = loop.postAfter(10ms, [&] { log("cancelled"); });
    loop.postAfter(20ms, [&] { log("kept"); });
    EXPECT_TRUE(loop.cancel(ticket));
    // A ticket can be cancelled only once; the second call finds nothing pending.
    EXPECT_FALSE(loop.cancel(ticket));
    advance(30ms);
    EXPECT_EQ(events, (std::vector<std::string> { "kept@20" }));

    loop.postAfter(10ms, [&] { log("reset away"); });
    // reset drops the pending task, so advancing adds no event.
    loop.reset();
    advance(30ms);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RunLoopTest, PostFromAnotherThreadRunsOnTheMainThread)
{
    auto queue = kit::DispatchQueue::create("poster");
    bool ranOnMain = false;
    // The poster thread posts to the main queue; the inner task records whether it runs on the
    // main thread.
    queue->async([&] { kit::DispatchQueue::main()->async([&] { ranOnMain = kit::RunLoop::isMainThread(); }); });
    ASSERT_TRUE(waitForQueue(*queue));
    // ranOnMain is true after the wait, so the main-queue task ran before this check.
    EXPECT_TRUE(ranOnMain);
}

TEST(RunLoopRealClock, RunForWaitsForTasksDueOnTheRealClock)
{
    // With no test clock set and the loop reset, runFor waits in real time, and 20 ms gives the 5
    // ms task time to fall due.
    kit::Clock::setCurrent(nullptr);
    auto& loop = kit::RunLoop::main();
    loop.reset();
    int runs = 0;
    loop.postAfter(5ms, [&] { ++runs; });
    loop.runFor(20ms);
    EXPECT_EQ(runs, 1);
}

}
