// Imports into the photo library of a sandbox in a loop, for the library's kill and many-process
// tests.
//
//   PhotosImportingChild <home> <movie> [imports]
//       copies <movie> into the sandbox's tmp/ and adds it with the move option, and every third
//       time also adds a small JPEG as bytes, printing "imported N" after each change. Without
//       `imports` it goes on until it is killed, through the shared library; with it, it opens the
//       library anew for every change (as that many short runs of the application would, each
//       opening reconciling the folder) and exits after the last one.
//       Anything else it prints (the library's own lines, "failed ...") is a fault.
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kit;

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <home> <movie> [imports]\n", argv[0]);
        return 2;
    }
    Sandbox::setRoot(argv[1]);
    Phone::shared().reset();
    int imports = argc == 4 ? std::atoi(argv[3]) : 0;
    auto photo = *ImageCoder::encodeJPEG(*Image::create(Bitmap::create(16, 8), 1, ImageOrientation::right), 1);
    // Other importers share tmp/: each clip carries this process's id.
    auto prefix = "clip " + std::to_string(::getpid()) + " ";
    for (int n = 1; imports == 0 || n <= imports; ++n) {
        auto library = imports ? PhotoLibrary::open(Sandbox::directory("Photos")) : PhotoLibrary::shared();
        auto copy = Sandbox::temporaryDirectory() / (prefix + std::to_string(n) + ".mov");
        std::filesystem::copy_file(argv[2], copy);
        std::string error;
        bool added = library->performChangesAndWait([&] {
            AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::video, URL::fileURL(copy), { .shouldMoveFile = true });
            if (n % 3 == 0)
                AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::photo, photo);
        }, &error);
        if (!added) {
            std::printf("failed %s\n", error.c_str());
            return 1;
        }
        std::printf("imported %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
