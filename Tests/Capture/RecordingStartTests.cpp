#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Tests/Support/MovieProbe.hpp"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace kit;
using namespace kit::testing;

namespace {

// Threads that spin until the test is done with them, to starve the recording of CPU as other
// programs on a busy machine would.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyLoops()
    {
        m_stop.store(true);
        for (auto& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

class RecordingStartTest : public CaptureScreenTest { };

}

// The record tap opens the movie's writer at once, off the data output queue, and the frames
// that come while its encoders and file open wait for it: on a starved machine, with the camera
// frames coming as fast as routing takes them, every frame after the one that starts the
// timeline is in the movie, from its first on. (Half a second of them, well within the first
// second, which the writer spares however far its encoder falls behind while warming up.)
TEST_F(RecordingStartTest, EveryFrameAfterTheTapIsInTheMovieWhileTheWriterOpensOnABusyMachine)
{
    constexpr int steps = 15;
    start();
    std::optional<ProbedMovie> movie;
    {
        BusyLoops busy(6);
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        auto recorder = controller->movieRecorder();
        ASSERT_TRUE(recorder && recorder->isRecording());
        // Each frame goes through routing before the next comes, but nobody waits for the writer.
        for (int step = 0; step < steps; ++step) {
            advanceSeconds(1.0 / 30);
            ASSERT_TRUE(controller->session()->waitUntilIdle());
            ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
        }
        ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
        ASSERT_TRUE(backgroundTasksEnded());
        EXPECT_EQ(recorder->videoFrameCount(), steps - 1);
        EXPECT_EQ(recorder->droppedVideoFrameCount(), 0);
    }
    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    movie = probeMovie(assets.front().filePath(), nullptr, true);
    ASSERT_TRUE(movie && movie->video());
    ASSERT_EQ(movie->videoFrames.size(), size_t(steps - 1));
    // The first frame only starts the timeline; the movie holds each one after it at its own time.
    for (size_t i = 0; i < movie->videoFrames.size(); ++i)
        EXPECT_NEAR(movie->videoFrames[i].seconds, double(i + 1) / 30, 0.002) << "frame " << i;
}

// The writer does not wait for the first frame to open its encoders and its file: they are ready
// before any frame comes, so the recording's first frames never wait for them on the data output
// queue, where a camera's next frames would be dropped as late.
TEST_F(RecordingStartTest, TheTapOpensTheMovieBeforeAnyFrameComes)
{
    start();
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_TRUE(eventually([] { return moviesInTemporaryFolder().size() == 1; }));
    runSeconds(0.5);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_TRUE(backgroundTasksEnded());
    auto assets = PhotoLibrary::shared()->fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto movie = probeMovie(assets.front().filePath());
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, 14);
}
