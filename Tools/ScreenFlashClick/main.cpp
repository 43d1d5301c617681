// Flashes the X screen white and plays a click into the sound server at the same instants, from
// one process on one clock (CLOCK_MONOTONIC), to measure a recording of the screen and a
// microphone with duvik-avsync:
//
//     duvik-flash-click [--seconds N] [--sink NAME] [--display NAME] [--motion] [--help]
//
// About once a second (every 1.005 s), from half a second after both devices are ready, the
// screen turns white for a tenth of a second, and a 10 ms click of a 1 kHz tone (Kit's
// ClickAudioSource) is heard; the click is laid into a continuous stream of silence at the sample
// the sound server will play at the flash's instant, by the stream's latency. Each flash and each
// click is printed with its instant on the monotonic clock. --sink plays into that sink instead
// of the server's default (PULSE_SERVER chooses the server); --display draws on that display
// instead of DISPLAY's; --motion puts a dark desktop with moving parts between the flashes.
// Without --seconds it runs until SIGINT or SIGTERM. Options take "--name value" or
// "--name=value". Exit status: 0 done, 1 a device failed, 2 bad arguments.

#include "Tools/ScreenFlashClick/ClickPlayer.hpp"
#include "Tools/ScreenFlashClick/ClickTrack.hpp"
#include "Tools/ScreenFlashClick/FlashClickTimeline.hpp"
#include "Tools/ScreenFlashClick/ScreenFlasher.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <time.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view usage = "usage: duvik-flash-click [--seconds N] [--sink NAME] [--display NAME] [--motion] [--help]";
constexpr auto flashDuration = std::chrono::milliseconds(100);
// A camera sees a flash at its first frame after it: up to a frame late, depending on where the
// flash falls between its frames. A period a little over a second moves each flash 5 ms further
// along a 30 or 60 fps camera's frame period than the one before, so a recording's mean offset
// averages over every phase (half a frame late) instead of hanging on the luck of one.
constexpr kit::FlashClickSchedule schedule { 1.005, 0.5 };
// What a screen shows between flashes with --motion: a desktop's animations run this often.
constexpr auto motionPeriod = std::chrono::microseconds(1'000'000 / 30);

struct Options {
    std::optional<double> seconds;
    std::string sink;
    std::string display;
    bool motion = false;
    bool help = false;
};

// Set by the signal handler, read by the loop between waits.
std::atomic<bool> stopRequested { false };

void requestStop(int)
{
    stopRequested = true;
}

void installStopSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait the signal interrupts returns at once.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::optional<double> parseSeconds(const std::string& text)
{
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(seconds > 0 && seconds <= 86400))
        return std::nullopt;
    return seconds;
}

// Nothing, after one line naming the bad argument.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        auto equals = argument.find('=');
        std::string name(argument.substr(0, equals));
        if (name == "--motion" && equals == std::string_view::npos) {
            options.motion = true;
            continue;
        }
        if ((name == "--help" || name == "-h") && equals == std::string_view::npos) {
            options.help = true;
            continue;
        }
        if (name != "--seconds" && name != "--sink" && name != "--display") {
            std::printf("duvik-flash-click: unknown argument %s\n", argv[i]);
            return std::nullopt;
        }
        std::string value = equals != std::string_view::npos ? std::string(argument.substr(equals + 1)) : i + 1 < argc ? argv[++i] : "";
        if (value.empty()) {
            std::printf("duvik-flash-click: %s needs a value\n", name.c_str());
            return std::nullopt;
        }
        if (name == "--seconds") {
            options.seconds = parseSeconds(value);
            if (!options.seconds) {
                std::printf("duvik-flash-click: --seconds %s: not a number of seconds above 0\n", value.c_str());
                return std::nullopt;
            }
        } else {
            (name == "--sink" ? options.sink : options.display) = value;
        }
    }
    return options;
}

double secondsOnClock(SteadyClock::time_point instant)
{
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Sleeps until `instant` on CLOCK_MONOTONIC (steady_clock's clock); false when a stop was asked.
bool sleepUntil(SteadyClock::time_point instant)
{
    auto since = instant.time_since_epoch();
    auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec until { time_t(wholeSeconds.count()), long(std::chrono::nanoseconds(since - wholeSeconds).count()) };
    while (!stopRequested) {
        int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        if (result == 0)
            return !stopRequested;
        if (result != EINTR)
            return false;
    }
    return false;
}

// The screen's side of the run: a flash at each of the timeline's instants, motion frames between.
class FlashLoop {
public:
    FlashLoop(ScreenFlasher& flasher, const ClickPlayer& player, FlashClickTimeline timeline, std::optional<SteadyClock::time_point> end, bool motion)
        : m_flasher(flasher)
        , m_player(player)
        , m_timeline(timeline)
        , m_end(end)
        , m_motion(motion)
        , m_nextMotion(timeline.start)
    {
    }

    // False when a device failed.
    bool run()
    {
        while (true) {
            if (!sleepUntil(nextDeadline()) || (m_end && SteadyClock::now() >= *m_end))
                return true;
            if (!step())
                return false;
            if (!m_player.isPlaying())
                return false;
        }
    }

    int64_t flashes() const { return m_event + (m_lit ? 1 : 0); }

private:
    SteadyClock::time_point flashOn() const { return m_timeline.instantOf(m_event); }

    SteadyClock::time_point nextDeadline() const
    {
        auto next = m_lit ? flashOn() + flashDuration : flashOn();
        if (m_motion && !m_lit)
            next = std::min(next, m_nextMotion);
        return m_end ? std::min(next, *m_end) : next;
    }

    bool step()
    {
        auto now = SteadyClock::now();
        if (m_lit && now >= flashOn() + flashDuration) {
            m_lit = false;
            ++m_event;
            return paint(m_flasher.paintScene(secondsBetween(m_timeline.start, now)));
        }
        if (!m_lit && now >= flashOn())
            return flash();
        if (m_motion && !m_lit && now >= m_nextMotion) {
            // A frame that came late is not made up for: the next keeps the period from now.
            m_nextMotion = std::max(m_nextMotion + motionPeriod, now);
            return paint(m_flasher.paintMotion(secondsBetween(m_timeline.start, now)));
        }
        return true;
    }

    bool flash()
    {
        auto instant = flashOn();
        bool painted = m_flasher.paintFlash();
        auto drawn = SteadyClock::now();
        m_lit = true;
        std::printf("flash %lld: %.6f s, on the screen %.2f ms after its instant\n", (long long)(m_event + 1), secondsOnClock(instant),
            secondsBetween(instant, drawn) * 1000);
        return paint(painted);
    }

    static bool paint(bool painted)
    {
        if (!painted)
            std::printf("duvik-flash-click: the X display went away\n");
        return painted;
    }

    ScreenFlasher& m_flasher;
    const ClickPlayer& m_player;
    const FlashClickTimeline m_timeline;
    const std::optional<SteadyClock::time_point> m_end;
    const bool m_motion;
    SteadyClock::time_point m_nextMotion;
    int64_t m_event { 0 }; // the next flash, or the one on the screen
    bool m_lit { false };
};

}

int main(int argc, char** argv)
{
    // Line by line, so that a program reading the pipe sees each instant as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto options = parse(argc, argv);
    if (!options) {
        std::printf("%.*s\n", int(usage.size()), usage.data());
        return 2;
    }
    if (options->help) {
        std::printf("%.*s\n", int(usage.size()), usage.data());
        return 0;
    }
    installStopSignals();
    std::string error;
    auto flasher = ScreenFlasher::create(options->display, options->motion, error);
    auto player = flasher ? ClickPlayer::create(options->sink, error) : nullptr;
    if (!flasher || !player) {
        std::printf("duvik-flash-click: %s\n", error.c_str());
        return 1;
    }
    FlashClickTimeline timeline { SteadyClock::now(), schedule };
    auto track = ClickTrack::create(timeline, ClickPlayer::tolerance);
    if (!track)
        return 1; // the click's source said why
    player->play(std::move(track));
    std::optional<SteadyClock::time_point> end;
    if (options->seconds)
        end = timeline.start + std::chrono::nanoseconds(std::llround(*options->seconds * 1e9));
    std::printf("duvik-flash-click: screen %s, sink %s; start %.6f s on CLOCK_MONOTONIC; a flash and a click every %g s from %g s\n", flasher->description().c_str(),
        player->sinkName().c_str(), secondsOnClock(timeline.start), timeline.schedule.periodSeconds, timeline.schedule.phaseSeconds);
    FlashLoop loop(*flasher, *player, timeline, end, options->motion);
    bool ok = loop.run();
    std::printf("duvik-flash-click: %lld flashes in %.1f s\n", (long long)loop.flashes(), secondsBetween(timeline.start, SteadyClock::now()));
    return ok ? 0 : 1;
}
