// Imports into the photo library of a sandbox in a loop, for the library's kill tests.
//
//   PhotosImportingChild <home> <movie>   copies <movie> into the sandbox's tmp/ and adds it with
//                                         the move option, and every third time also adds a small
//                                         JPEG as bytes, printing "imported N" after each change,
//                                         until it is killed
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
#include <filesystem>
#include <string>

using namespace kit;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <home> <movie>\n", argv[0]);
        return 2;
    }
    Sandbox::setRoot(argv[1]);
    Phone::shared().reset();
    auto library = PhotoLibrary::shared();
    auto photo = *ImageCoder::encodeJPEG(*Image::create(Bitmap::create(16, 8), 1, ImageOrientation::right), 1);
    for (int n = 1;; ++n) {
        auto copy = Sandbox::temporaryDirectory() / ("clip " + std::to_string(n) + ".mov");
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
}
