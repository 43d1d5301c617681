#pragma once

#include "Kit/Foundation/URL.hpp"
#include "Kit/Photos/AssetResourceCreationOptions.hpp"
#include "Kit/Photos/AssetResourceType.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// A request, made inside a photo library change block, to create one asset from one resource (a
// movie or a photo, as a file or as encoded bytes). The library lands it when the block returns.
// Thread-bound: made and filled only inside the change block, on the library's queue; anywhere
// else is a programming error, as on the platform.
class AssetCreationRequest {
public:
    struct Resource {
        AssetResourceType type = AssetResourceType::photo;
        std::optional<URL> fileURL;   // a file...
        std::vector<uint8_t> data;    // ...or encoded bytes
        AssetResourceCreationOptions options;
    };

    static std::shared_ptr<AssetCreationRequest> creationRequestForAsset();

    // A movie or photo file. With shouldMoveFile the file is moved (renamed within the sandbox) on
    // success and stays where it was on failure; without it, copied.
    void addResource(AssetResourceType type, const URL& fileURL, AssetResourceCreationOptions options = {});
    // Encoded bytes (a JPEG) as the resource.
    void addResource(AssetResourceType type, std::vector<uint8_t> data);
    const std::string& placeholderLocalIdentifier() const { return m_localIdentifier; }

    // For the library: the requests made by the change block now running on this thread. Begin
    // opens the collection (creationRequestForAsset works only while one is open); end closes it,
    // closes every request it holds and hands them over.
    static void beginChanges();
    static std::vector<std::shared_ptr<AssetCreationRequest>> endChanges();
    const std::vector<Resource>& resources() const { return m_resources; }

    AssetCreationRequest(const AssetCreationRequest&) = delete;
    AssetCreationRequest& operator=(const AssetCreationRequest&) = delete;

private:
    AssetCreationRequest();
    void checkOpen() const;

    const std::string m_localIdentifier;
    std::vector<Resource> m_resources; // written by the change block, read by the library after it, both on the library queue
    std::atomic<bool> m_open { true }; // cleared by endChanges; a call afterwards, from anywhere, is refused
};

}
