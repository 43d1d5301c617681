// A photo library folder whose catalog (Photos.sqlite) is the input: opened (which reconciles the
// folder with the catalog) and listed.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET); // FFmpeg's own complaints about each broken file
    auto folder = duvik::fuzz::scratchDirectory() / "Photos";
    std::filesystem::remove_all(folder);
    duvik::fuzz::writeInput(folder / "Photos.sqlite", data, size);
    auto library = kit::PhotoLibrary::open(folder);
    for (const auto& asset : library->fetchAssets())
        library->fetchAsset(asset.localIdentifier);
    return 0;
}
