// Fontconfig keeps what it read of its configuration files for the life of the process and never
// frees it (nor can it be freed safely while Pango may still use it); LeakSanitizer would report
// that once per test process. Only fontconfig's own allocations are excused.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
