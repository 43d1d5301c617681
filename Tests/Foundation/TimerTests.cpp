/*
 * Tests kit::Timer on the main run loop under the fixture's test clock. scheduledTimer takes an
 * interval, a repeat flag and a callback, or a weak target with a method or closure. The loop
 * keeps a scheduled timer alive until it is invalidated. A one-shot invalidates after firing, a
 * repeating timer stays on its interval grid, and fire runs the callback at once.
 */
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Timer.hpp"
#include "Tests/Support/KitTest.hpp"

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

using TimerTest = kit::testing::KitTest;

// Whole milliseconds elapsed on the current clock since start.
long millisecondsSince(kit::Clock::TimePoint start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(kit::Clock::current()->now() - start).count();
}

TEST_F(TimerTest, OneShotFiresOnceThenInvalidatesAndTheRunLoopLetsItGo)
{
    int fired = 0;
    std::weak_ptr<kit::Timer> weak = kit::Timer::scheduledTimer(40ms, false, [&](kit::Timer& timer) {
        ++fired;
        // A one-shot is still valid inside its own callback and is invalidated only after it
        // returns, as weak.expired() then shows.
        EXPECT_TRUE(timer.isValid());
    });
    ASSERT_FALSE(weak.expired()); // the run loop keeps a scheduled timer alive
    // It fires at exactly 40 ms: nothing at 39 ms, once at 40 ms.
    advance(39ms);
    EXPECT_EQ(fired, 0);
    advance(1ms);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(weak.expired());
    advance(1s);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatingTimerKeepsItsPhaseAndStopsWhenInvalidated)
{
    auto start = clock().now();
    std::vector<long> firings;
    auto timer = kit::Timer::scheduledTimer(1s, true, [&](kit::Timer&) { firings.push_back(millisecondsSince(start)); });
    // A busy main thread: the first firing runs 300 ms late, the next one stays on the 1 s grid.
    clock().advance(1300ms);
    // clock().advance moves time without running anything; runUntilIdle then runs the overdue
    // firing at 1300, and the next one stays due at 2000.
    runUntilIdle();
    // Advancing to 4000 ms gives firings at 2000, 3000 and 4000.
    advance(2700ms);
    EXPECT_EQ(firings, (std::vector<long> { 1300, 2000, 3000, 4000 }));

    // A firing missed entirely is skipped, not made up for.
    clock().advance(2500ms);
    // Time jumps from 4000 to 6500, so the firings due at 5000 and 6000 collapse into one at 6500
    // and the next stays due at 7000.
    runUntilIdle();
    EXPECT_EQ(firings.back(), 6500);
    advance(500ms);
    EXPECT_EQ(firings.back(), 7000);

    std::weak_ptr<kit::Timer> weak = timer;
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    // Once the timer is invalidated the loop no longer holds it, so dropping this last reference
    // frees it.
    timer.reset();
    EXPECT_TRUE(weak.expired());
    advance(5s);
    // Six firings: 1300, 2000, 3000, 4000, 6500 and 7000.
    EXPECT_EQ(firings.size(), 6u);
}

TEST_F(TimerTest, InvalidateInsideTheCallbackStopsARepeatingTimer)
{
    int fired = 0;
    // The returned timer is discarded; only the run loop keeps it alive.
    kit::Timer::scheduledTimer(100ms, true, [&](kit::Timer& timer) {
        if (++fired == 3)
            timer.invalidate();
    });
    advance(1s);
    // It fires at 100, 200 and 300 ms, then invalidates itself, and pendingCount 0 shows nothing
    // is left scheduled.
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(kit::RunLoop::main().pendingCount(), 0u);
}

TEST_F(TimerTest, FireRunsNowAndInvalidatesOnlyAOneShot)
{
    int oneShot = 0, repeating = 0;
    auto once = kit::Timer::scheduledTimer(1s, false, [&](kit::Timer&) { ++oneShot; });
    auto again = kit::Timer::scheduledTimer(1s, true, [&](kit::Timer&) { ++repeating; });
    // fire runs the callback now, without waiting the second.
    once->fire();
    again->fire();
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(again->isValid());
    advance(1s);
    EXPECT_EQ(oneShot, 1);
    // Two calls: the manual fire plus the scheduled firing at 1 s, which fire did not move.
    EXPECT_EQ(repeating, 2);
    again->invalidate();
}

struct Counter {
    int ticks = 0;
    void timerTick(kit::Timer&) { ++ticks; }
};

TEST_F(TimerTest, WeakTargetTimerCallsItsTargetAndInvalidatesOnceTheTargetIsGone)
{
    auto counter = std::make_shared<Counter>();
    // The member-function form calls timerTick on the target through a weak_ptr, so the timer does
    // not own the Counter.
    std::weak_ptr<kit::Timer> timer = kit::Timer::scheduledTimer(1s, true, std::weak_ptr<Counter>(counter), &Counter::timerTick);
    int closureTicks = 0;
    auto closureTimer = kit::Timer::scheduledTimer(1s, true, std::weak_ptr<Counter>(counter), [&](Counter&) { ++closureTicks; });

    advance(2s);
    EXPECT_EQ(counter->ticks, 2);
    EXPECT_EQ(closureTicks, 2);

    counter.reset(); // the timer does not keep its target alive
    // The next firing finds the target gone and invalidates instead of calling. The loop then lets
    // the first timer go, and closureTicks stays 2.
    advance(1s);
    EXPECT_TRUE(timer.expired());
    EXPECT_FALSE(closureTimer->isValid());
    EXPECT_EQ(closureTicks, 2);
    EXPECT_EQ(kit::RunLoop::main().pendingCount(), 0u);
}

}
