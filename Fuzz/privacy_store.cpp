// The privacy store's file: read, and every service's status asked for. Nothing is written: each
// write flushes the file to disk, which would cut the executions a second a hundredfold.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Device/PrivacyStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto folder = duvik::fuzz::scratchDirectory() / "Device";
    std::filesystem::remove_all(folder);
    auto file = folder / "privacy.json";
    duvik::fuzz::writeInput(file, data, size);
    auto store = kit::PrivacyStore::create(file);
    for (auto service : kit::allPrivacyServices) {
        store->authorizationStatus(service);
        store->hasAccess(service);
    }
    return 0;
}
