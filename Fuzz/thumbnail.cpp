// The thumbnail a user's Documents folder holds, and any PNG or JPEG bytes: decoded in memory
// whole, and loaded by the document manager from its file (a JPEG scaled down on decoding).
#include "Classes/Capture/DocumentManager.hpp"
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        kit::Sandbox::setRoot(duvik::fuzz::scratchDirectory() / "home");
        return true;
    }();
    (void)ready;
    kit::ImageCoder::decode(std::span(data, size));
    duvik::fuzz::writeInput(DocumentManager::thumbnailPath(), data, size);
    DocumentManager().loadThumbnail();
    return 0;
}
