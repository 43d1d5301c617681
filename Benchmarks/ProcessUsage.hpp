#pragma once

// What the benchmark drivers read of their own process: CPU time and resident memory. Inline,
// because every .cpp of Benchmarks/ is a program of its own.

#include <fstream>
#include <string>

#include <sys/resource.h>

namespace benchmarks {

// User and system CPU time of every thread of the process so far, in seconds.
inline double processCPUSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"); -1 when it is not there.
inline long processStatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// The resident memory now, and the most the process has held (the kernel's high-water mark).
inline long residentKilobytes() { return processStatusKilobytes("VmRSS"); }
inline long peakResidentKilobytes() { return processStatusKilobytes("VmHWM"); }

}
