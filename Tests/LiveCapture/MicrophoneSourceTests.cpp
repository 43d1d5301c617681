/*
 * Exercises the PulseAudio microphone source against the test's own sound server: listing,
 * recording a tone played into the null sink through its monitor, the default source, refusals
 * with a reason, and a server that stops. The fixture points PULSE_SERVER at that server and owns
 * a ChunkCollector, which lets each test block until enough chunks have come. The tone test finds
 * where the sine starts across the chunks, counts its cycles to check the samples, and checks
 * capture times against playback start, delivery time and each other.
 */
#include "Kit/Capture/PulseAudio/PulseMicrophoneSource.hpp"
#include "Tests/LiveCapture/ChunkCollector.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/ConsoleCapture.hpp"
#include "Tests/Support/ProgramPath.hpp"
#include "Tests/Support/PulseAudioServer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;
using Arrival = ChunkCollector::Arrival;

constexpr int rate = PulseMicrophoneSource::sampleRate;
// A chunk's length in time in integer nanoseconds. Multiplying before dividing by the rate keeps
// the fraction, and int64_t holds a product that would overflow int.
constexpr std::chrono::nanoseconds chunkDuration { int64_t(PulseMicrophoneSource::chunkSamples) * 1'000'000'000 / rate };
// The monitor source of the test server's null sink: what is played into the sink can be recorded
// from it.
const std::string monitorName = std::string(PulseAudioServer::nullSinkName) + ".monitor";

// Loud enough that the first sample above it is the tone's start, not noise (there is none).
constexpr int loud = 8000;

// Ten seconds of a 1 kHz sine at half of full scale, as raw 16-bit mono samples for pacat.
std::filesystem::path writeTone(const std::filesystem::path& folder)
{
    auto path = folder / "tone.raw";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 10 * rate; ++i) {
        // The argument is computed in double because 2 * pi is a double, so i / rate never
        // truncates. 16384 is half of the int16_t range, and `rate` samples hold 1000 cycles.
        auto sample = int16_t(std::lround(16384 * std::sin(2 * std::numbers::pi * 1000 * i / rate)));
        file.write(reinterpret_cast<const char*>(&sample), sizeof sample);
    }
    return path;
}

struct Onset {
    size_t chunk;
    size_t sample;
};

// Scans chunks in arrival order for the first sample whose magnitude exceeds `loud`, returning its
// chunk and index. It returns nullopt while no chunk has one, which the recording test's wait
// predicate treats as not enough yet.
std::optional<Onset> findOnset(const std::vector<Arrival>& arrivals)
{
    for (size_t c = 0; c < arrivals.size(); ++c) {
        const auto& samples = arrivals[c].chunk.samples;
        auto loudSample = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > loud; });
        if (loudSample != samples.end())
            return Onset { c, size_t(loudSample - samples.begin()) };
    }
    return std::nullopt;
}

// The samples from `onset` on, one after the other.
std::vector<int16_t> samplesFrom(const std::vector<Arrival>& arrivals, Onset onset)
{
    std::vector<int16_t> samples;
    for (size_t c = onset.chunk; c < arrivals.size(); ++c) {
        const auto& chunk = arrivals[c].chunk.samples;
        // Only the onset chunk is cut at the onset sample; each later chunk is taken whole.
        samples.insert(samples.end(), chunk.begin() + std::ptrdiff_t(c == onset.chunk ? onset.sample : 0), chunk.end());
    }
    return samples;
}

// Counts steps from negative to non-negative within samples[from, from + count). The caller must
// supply at least from + count samples. Over one second of a 1 kHz tone this is about 1000.
int risingZeroCrossings(const std::vector<int16_t>& samples, size_t from, size_t count)
{
    int crossings = 0;
    for (size_t i = from + 1; i < from + count; ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings;
}

class MicrophoneSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.failure();
        // Overwrites PULSE_SERVER so the sources and listings made in the test reach this server;
        // TearDown removes it again.
        setenv("PULSE_SERVER", m_server.address().c_str(), 1);
    }
    void TearDown() override { unsetenv("PULSE_SERVER"); }

    PulseAudioServer m_server;
    // Declared before any source a test makes, so it outlives the source's thread.
    ChunkCollector m_chunks;
};

TEST_F(MicrophoneSourceTest, ListsTheServersSourcesWithTheMonitorsOfItsSinks)
{
    std::string error;
    auto devices = PulseMicrophoneSource::list(error);
    EXPECT_EQ(error, "");
    auto monitor = std::find_if(devices.begin(), devices.end(), [](const LiveDevice& d) { return d.id == "pulse:" + monitorName; });
    ASSERT_NE(monitor, devices.end());
    EXPECT_EQ(monitor->kind, LiveDevice::Kind::microphone);
    EXPECT_EQ(monitor->name, std::string("Monitor of ") + PulseAudioServer::nullSinkDescription);
}

TEST_F(MicrophoneSourceTest, RecordsWhatIsPlayedTimedByWhenItWasCaptured)
{
    auto pacat = findProgram("pacat");
    ASSERT_TRUE(pacat) << "pacat is not installed (scripts/install-deps.sh installs pulseaudio-utils)";
    auto tone = writeTone(m_server.folder());
    PulseMicrophoneSource source(monitorName);
    EXPECT_EQ(source.description(), "microphone " + monitorName);
    std::string error;
    ASSERT_TRUE(source.start(m_chunks.handler(), error)) << error;
    // Waiting for five chunks first means recording is already delivering before playback starts.
    ASSERT_TRUE(m_chunks.waitUntil([](const auto& a) { return a.size() >= 5; }));

    // Taken before the player starts, so an onset captured earlier than this would mean capture
    // times run ahead of real time.
    auto playedFrom = std::chrono::steady_clock::now();
    ChildProcess player({ *pacat, "--playback", "--raw", "--device=" + std::string(PulseAudioServer::nullSinkName), "--format=s16le",
        "--rate=48000", "--channels=1", tone.string() });
    // A second and a half of tone after its start.
    ASSERT_TRUE(m_chunks.waitUntil([](const auto& a) { auto onset = findOnset(a); return onset && a.size() - onset->chunk > 72; }, 30s));
    // Stopped before the arrivals are copied, so the copy is the final list.
    source.stop();

    auto arrivals = m_chunks.arrivals();
    auto onset = *findOnset(arrivals);
    // Joins the samples from the onset on, so the cycle count below can span chunk boundaries. It
    // skips the first rate / 10 samples and counts over `rate` samples.
    auto samples = samplesFrom(arrivals, onset);
    // A second of it, after the first tenth, counted by its rising zero crossings.
    EXPECT_NEAR(risingZeroCrossings(samples, rate / 10, rate), 1000, 3);

    // The tone cannot reach the microphone before it is played, nor long after.
    auto onsetTime = arrivals[onset.chunk].chunk.captureTime + onset.sample * 1'000'000'000ns / rate;
    // onset.sample * 1'000'000'000ns / rate turns the sample index into an offset from the chunk's
    // capture time. At 48000 Hz, sample 480 is 10 ms in.
    EXPECT_GE(onsetTime, playedFrom);
    EXPECT_LT(onsetTime, playedFrom + 5s);
    for (size_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_EQ(arrivals[i].chunk.samples.size(), size_t(PulseMicrophoneSource::chunkSamples));
        // A chunk's last sample is heard about when the chunk comes: a monitor's sink plays it a few
        // milliseconds after it reaches us, a microphone's source captured it before.
        auto lastSampleAge = arrivals[i].receivedTime - (arrivals[i].chunk.captureTime + chunkDuration);
        // This is the receive time minus the capture time of the chunk's end. Up to 100 ms before
        // it is allowed, and up to half a second after.
        EXPECT_GT(lastSampleAge, -100ms);
        EXPECT_LT(lastSampleAge, 500ms);
        if (i > 0) {
            // Capture times must strictly increase from chunk to chunk.
            EXPECT_GT(arrivals[i].chunk.captureTime, arrivals[i - 1].chunk.captureTime);
        }
    }
    // The mean step between capture times is the span divided by the number of gaps. Being within
    // 5% of chunkDuration shows that capture times advance by one chunk's length each chunk.
    auto spacing = (arrivals.back().chunk.captureTime - arrivals.front().chunk.captureTime) / double(arrivals.size() - 1);
    EXPECT_NEAR(spacing / chunkDuration, 1, 0.05);
}

TEST_F(MicrophoneSourceTest, RecordsTheDefaultSourceWhenNoneIsNamed)
{
    // With no name the source records whatever the server's default source is.
    PulseMicrophoneSource source;
    EXPECT_EQ(source.description(), "microphone (default source)");
    std::string error;
    ASSERT_TRUE(source.start(m_chunks.handler(), error)) << error;
    EXPECT_TRUE(m_chunks.waitUntil([](const auto& a) { return a.size() >= 3; }));
    source.stop();
}

TEST_F(MicrophoneSourceTest, RefusesToStartWithAClearReasonAtOnce)
{
    struct Case {
        const char* name;
        std::string server; // empty: the test's own
        std::string source;
        std::string reason;
    };
    const Case cases[] = {
        { "no server", "unix:/nonexistent/duvik/native", monitorName, "no sound server: Connection refused" },
        { "no such source", "", "nonexistent.monitor", "the sound server has no source named \"nonexistent.monitor\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty server means the test's own, so the second case fails only on the source name.
        setenv("PULSE_SERVER", (c.server.empty() ? m_server.address() : c.server).c_str(), 1);
        PulseMicrophoneSource source(c.source);
        std::string error;
        auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(source.start(m_chunks.handler(), error));
        EXPECT_EQ(error, c.reason);
        // Well inside the source's own time-outs: a missing server or source is told at once.
        EXPECT_LT(std::chrono::steady_clock::now() - before, PulseMicrophoneSource::serverTimeout / 2);
    }
    // Reuses the unreachable address from the first case, so listing must fail with the same
    // reason and return no devices.
    setenv("PULSE_SERVER", cases[0].server.c_str(), 1);
    std::string error;
    EXPECT_TRUE(PulseMicrophoneSource::list(error).empty());
    EXPECT_EQ(error, "no sound server: Connection refused");
}

TEST_F(MicrophoneSourceTest, AServerThatGoesAwayEndsDeliveryUntilItIsBack)
{
    ConsoleCapture console;
    PulseMicrophoneSource source(monitorName);
    std::string error;
    ASSERT_TRUE(source.start(m_chunks.handler(), error)) << error;
    ASSERT_TRUE(m_chunks.waitUntil([](const auto& a) { return a.size() >= 3; }));
    // The source reports the lost server as a console line, not an error return, which the
    // ConsoleCapture made before the source catches.
    m_server.stop();
    EXPECT_TRUE(console.waitForLine("microphone " + monitorName + ": the sound server stopped the recording", 20s));
    // A restart while the server is gone must fail at connecting. Only the prefix is checked,
    // since the rest comes from the connection failure.
    EXPECT_FALSE(source.start(m_chunks.handler(), error));
    EXPECT_EQ(error.rfind("no sound server: ", 0), 0u) << error;
    source.stop();
}

}
}
