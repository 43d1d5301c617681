// A device profile (--device-profile FILE): parsed and, when accepted, written out and parsed
// again, which must give the same profile.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Device/DeviceProfile.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)duvik::fuzz::scratchDirectory(); // silences the console
    auto profile = kit::DeviceProfile::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!profile)
        return 0;
    auto again = kit::DeviceProfile::fromJSON(profile->toJSON(), "fuzz");
    if (!again || !(*again == *profile))
        std::abort();
    return 0;
}
