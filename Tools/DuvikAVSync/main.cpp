// Reads a movie recorded from the flash-and-click sources and prints, for each click, how far it
// sits from its flash, then the mean offset and the drift between the first and the last minute.
//
//     duvik-avsync MOVIE
//     duvik-avsync --help
//
// Exits 1 when the movie cannot be read or holds no click with a flash beside it, saying then how
// to record a movie that does.

#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage = "usage: duvik-avsync MOVIE\n"
                              "  prints how far each click sits from its flash in a movie recorded with\n"
                              "  duvik-record --flash-click (or of duvik-flash-click's screen and sound)";

// A movie of anything else has clicks or flashes by chance, never both together: say what it lacks
// and how to make one that has them.
void sayThereIsNoPattern(const char* movie, const AVSyncReport& report)
{
    std::fflush(stdout); // after the counts, where both streams go to one place
    std::fprintf(stderr, "duvik-avsync: %s holds no flash-and-click pattern (%zu flashes, %zu clicks, none together); record one with duvik-record --flash-click\n",
        movie, report.flashes.size(), report.clicks.size());
}

}

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf("%s\n", usage);
        return 0;
    }
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    std::string error;
    auto report = AVSyncProbe::measure(argv[1], &error);
    if (!report) {
        std::fprintf(stderr, "duvik-avsync: %s\n", error.c_str());
        return 1;
    }
    for (size_t index = 0; index < report->pairs.size(); ++index) {
        auto& pair = report->pairs[index];
        std::printf("click %zu: flash %.6f s, click %.6f s, offset %+.2f ms\n", index + 1, pair.flashSeconds, pair.clickSeconds, pair.offsetSeconds() * 1000);
    }
    std::printf("flashes %zu, clicks %zu, paired %zu (%d video frames, %.3f s of sound)\n", report->flashes.size(), report->clicks.size(), report->pairs.size(), report->videoFrames,
        report->audioSeconds);
    if (report->pairs.empty()) {
        sayThereIsNoPattern(argv[1], *report);
        return 1;
    }
    std::printf("mean offset %+.2f ms, largest %+.2f ms, drift (last minute less first) %+.2f ms\n", report->meanOffsetSeconds() * 1000, report->largestOffsetSeconds() * 1000,
        report->driftSeconds().value_or(0) * 1000);
    return 0;
}
