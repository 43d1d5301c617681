/*
 * Checks three small Foundation services: a manual clock that only moves forward and tells
 * observers when it does, console capture that keeps each message byte for byte, and fatalError's
 * message form before it aborts.
 */
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyForwardAndTellsObservers)
{
    kit::ManualClock clock;
    auto start = clock.now();
    int calls = 0;
    auto token = clock.addAdvanceObserver([&] { ++calls; });

    clock.advance(250ms);
    EXPECT_EQ(clock.now() - start, 250ms);
    // A negative step and a move to an earlier time are both ignored, leaving 250 ms and a single
    // observer call.
    clock.advance(-1s);
    clock.advanceTo(start);
    EXPECT_EQ(clock.now() - start, 250ms);
    EXPECT_EQ(calls, 1);

    // Once removed, the observer sees no further advances.
    clock.removeAdvanceObserver(token);
    clock.advance(1s);
    EXPECT_EQ(calls, 1);
}

TEST(Console, CaptureSeesExactMessages)
{
    kit::testing::ConsoleCapture capture;
    // The newlines stay inside the captured message: capture neither splits nor trims.
    kit::Console::print("\nVIDEO FRAME\n");
    kit::Console::print("Unable to combine video");
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "\nVIDEO FRAME\n", "Unable to combine video" }));
}

TEST(FatalErrorDeathTest, PrintsMessageWithSourceAndAborts)
{
    // EXPECT_DEATH runs the call in a child process and matches this pattern against its error
    // output: source first, then the message.
    EXPECT_DEATH(kit::fatalError("Unregistered assembly", "Duvik/AssemblyFactory"),
        "Duvik/AssemblyFactory: Fatal error: Unregistered assembly");
}
