// Reads a movie recorded from the flash-and-click sources and prints, for each click, how far it
// sits from its flash, then the mean offset and the drift between the first and the last minute.
//
//     duvik-avsync MOVIE
//
// Exits 1 when the movie cannot be read or holds no click with a flash beside it.

#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: duvik-avsync MOVIE\n");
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
    if (report->pairs.empty())
        return 1;
    std::printf("mean offset %+.2f ms, largest %+.2f ms, drift (last minute less first) %+.2f ms\n", report->meanOffsetSeconds() * 1000, report->largestOffsetSeconds() * 1000,
        report->driftSeconds().value_or(0) * 1000);
    return 0;
}
