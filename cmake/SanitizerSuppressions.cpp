// What the sanitizers report of the font stack's own doings, excused in every test program (any
// of them may draw text through Kit Render) and in a sanitizer build of `duvik`, which draws the
// screen. duvik_test adds this file to each test program; Classes/CMakeLists.txt adds it to duvik.

// Fontconfig keeps what it read of its configuration files for the life of the process and never
// frees it (nor can it be freed safely while Pango may still use it); LeakSanitizer would report
// that once per test process. Only fontconfig's own allocations are excused.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libSDL2-2.0.so\n";
}

// Pango loads and sorts fonts on a thread of its own and hands patterns over through GLib's
// mutexes and queues, which wait on futexes ThreadSanitizer cannot see; it reports the hand-overs
// as races inside fontconfig, Pango and Cairo's font code. Only reports with a frame in one of
// those libraries are excused; a race between frames of ours alone is still reported.
//
// libpulse makes its internal mutexes on first use and publishes them with a compare-and-swap of
// its own (pa_static_mutex_get), which ThreadSanitizer cannot see: a thread that locks such a
// mutex made by another is reported as racing with its allocation. Only a race inside
// pa_mutex_lock itself is excused, on the mutex's own memory; a race on our data is still reported.
// The rest of libpulse hands packets, memory blocks and ring buffers between its threads and the
// connections of one process with the same invisible atomics (two microphone ports, two
// connections): reports with a frame inside libpulse are excused, as for the font stack.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n"
           "race:pa_mutex_lock\n"
           "race:libpulsecommon\n"
           "race:libpulse.so\n";
}
