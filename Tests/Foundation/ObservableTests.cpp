/*
 * Tests kit::Observable: observe registers a callback and returns a token, and the callback hears
 * each value passed to set for as long as that token is held. A true second argument to observe
 * also delivers the current value at once. The tests cover delivery order, ending a token during
 * delivery, a token that outlives its property, and set called from another thread while this
 * thread reads the value.
 */
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/Observable.hpp"
#include "Tests/Support/KitTest.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using ObservableTest = kit::testing::KitTest;

TEST_F(ObservableTest, NotifiesNewValuesWhileTheTokenLives)
{
    kit::Observable<std::string> pressure("nominal");
    std::vector<std::string> seen;
    auto token = pressure.observe([&](const std::string& value) { seen.push_back(value); });
    // The true argument delivers "nominal" at once to this observer only; the first observer,
    // registered without it, hears nothing until a set.
    auto initialToken = pressure.observe([&](const std::string& value) { seen.push_back("initial " + value); }, true);
    EXPECT_EQ(seen, (std::vector<std::string> { "initial nominal" }));

    pressure.set("serious");
    EXPECT_EQ(pressure.value(), "serious");
    // Observers are called in registration order, so "serious" from the first comes before
    // "initial serious" from the second.
    EXPECT_EQ(seen, (std::vector<std::string> { "initial nominal", "serious", "initial serious" }));

    // Releasing the first token ends that observer, so only the second hears "critical" and the
    // list grows from three entries to four.
    token.reset();
    pressure.set("critical");
    EXPECT_EQ(seen.back(), "initial critical");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(ObservableTest, TokensInOneListAndATokenEndedDuringDeliveryIsSkipped)
{
    kit::Observable<int> value(0);
    std::vector<std::shared_ptr<kit::ObservationToken>> tokens;
    int second = 0;
    // While set(5) is delivering, the first observer releases the second's token; second stays 0,
    // so an observer whose token ends mid-delivery is not called. tokens[1] is read when the
    // callback runs, after both push_backs.
    tokens.push_back(value.observe([&](const int&) { tokens[1].reset(); }));
    tokens.push_back(value.observe([&](const int& v) { second = v; }));
    value.set(5);
    EXPECT_EQ(second, 0);
}

TEST_F(ObservableTest, TokenMayOutliveTheProperty)
{
    std::shared_ptr<kit::ObservationToken> token;
    {
        kit::Observable<bool> running(false);
        token = running.observe([](const bool&) { });
    }
    // The property was destroyed at the closing brace; the test passes only if releasing the token
    // afterwards is harmless.
    token.reset();
}

TEST_F(ObservableTest, NotifiesOnTheSettersThread)
{
    kit::Observable<int> frames(0);
    auto queue = kit::DispatchQueue::create("setter");
    std::atomic<bool> onQueue { false };
    // isCurrent records whether the callback runs on the queue that called set.
    auto token = frames.observe([&](const int&) { onQueue = queue->isCurrent(); });
    queue->async([&] {
        for (int i = 1; i <= 100; ++i)
            frames.set(i);
    });
    // These reads run on this thread while the queue is setting values, so value and set are
    // exercised at the same time.
    for (int i = 0; i < 100; ++i)
        (void)frames.value();
    // Waiting lets all 100 sets finish first, so the final value is the last one set, 100.
    ASSERT_TRUE(waitForQueue(*queue));
    EXPECT_TRUE(onQueue.load());
    EXPECT_EQ(frames.value(), 100);
}

}
