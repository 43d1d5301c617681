// A user-defaults file as a user (or a broken disk) may leave it: read, and every kind of value
// asked for. Nothing is written: each write flushes the file to disk, which would cut the
// executions a second a hundredfold.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Foundation/UserDefaults.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto folder = duvik::fuzz::scratchDirectory() / "Preferences";
    std::filesystem::remove_all(folder);
    auto file = folder / "com.example.duvik.json";
    duvik::fuzz::writeInput(file, data, size);
    kit::UserDefaults defaults(file);
    for (const char* key : { "key", "onboarded", "count", "scale", "name", "" }) {
        defaults.boolForKey(key);
        defaults.integerForKey(key);
        defaults.doubleForKey(key);
        defaults.stringForKey(key);
        defaults.hasKey(key);
    }
    return 0;
}
