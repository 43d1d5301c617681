#include "Kit/Photos/SavedPhotosAlbum.hpp"

#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"

#include <chrono>

namespace kit {

void imageWriteToSavedPhotosAlbum(std::shared_ptr<const Image> image, std::function<void(std::optional<std::string> error)> completion)
{
    // Written by the change block and read by the completion, both on the library's queue.
    auto encodingError = std::make_shared<std::optional<std::string>>();
    // Taken now, when the photo is handed over, not when the library's queue gets to it.
    double taken = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto changes = [image = std::move(image), encodingError, taken] {
        auto data = image ? ImageCoder::encodeJPEG(*image, 1.0, taken) : std::nullopt;
        if (!data) {
            *encodingError = image ? "The image could not be encoded as a JPEG" : "No image to save";
            return;
        }
        AssetCreationRequest::creationRequestForAsset()->addResource(AssetResourceType::photo, std::move(*data));
    };
    PhotoLibrary::shared()->performChanges(std::move(changes), [completion = std::move(completion), encodingError](bool, std::optional<std::string> error) {
        if (!completion)
            return;
        auto result = *encodingError ? *encodingError : error;
        DispatchQueue::main()->async([completion, result] { completion(result); });
    });
}

}
