/*
 * Gathers the creation requests of the change block running on this thread into a per-thread list
 * opened by beginChanges. creationRequestForAsset makes each request and records it there.
 * addResource works only while its request is open and a block runs on the calling thread.
 * endChanges closes every request and returns them.
 */
#include "Kit/Photos/AssetCreationRequest.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Foundation/UUID.hpp"

namespace kit {

namespace {

// The requests of the change block running on this thread; null outside any change block.
thread_local std::vector<std::shared_ptr<AssetCreationRequest>>* currentChanges = nullptr;
constexpr std::string_view source = "Kit/AssetCreationRequest";

}

AssetCreationRequest::AssetCreationRequest()
    : m_localIdentifier(UUID().uuidString() + "/L0/001")
{
}

std::shared_ptr<AssetCreationRequest> AssetCreationRequest::creationRequestForAsset()
{
    if (!currentChanges)
        fatalError("creationRequestForAsset called outside a photo library change block", source);
    // Plain new is needed because the constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<AssetCreationRequest> request(new AssetCreationRequest);
    currentChanges->push_back(request);
    return request;
}

void AssetCreationRequest::checkOpen() const
{
    // Either condition is fatal: a request already handed over, or a call on a thread with no open
    // block.
    if (!m_open.load() || !currentChanges)
        fatalError("an asset creation request was changed outside its photo library change block", source);
}

void AssetCreationRequest::addResource(AssetResourceType type, const URL& fileURL, AssetResourceCreationOptions options)
{
    checkOpen();
    // Options are kept only for files; byte resources always get default options.
    m_resources.push_back({ type, fileURL, {}, options });
}

void AssetCreationRequest::addResource(AssetResourceType type, std::vector<uint8_t> data)
{
    checkOpen();
    m_resources.push_back({ type, std::nullopt, std::move(data), {} });
}

void AssetCreationRequest::beginChanges()
{
    if (currentChanges)
        fatalError("photo library change blocks cannot nest", source);
    currentChanges = new std::vector<std::shared_ptr<AssetCreationRequest>>;
}

std::vector<std::shared_ptr<AssetCreationRequest>> AssetCreationRequest::endChanges()
{
    std::unique_ptr<std::vector<std::shared_ptr<AssetCreationRequest>>> changes(currentChanges);
    currentChanges = nullptr;
    // Called without an open block, it returns no requests.
    if (!changes)
        return {};
    // Closing before the handover means a holder that kept a request cannot add resources once the
    // library has them.
    for (auto& request : *changes)
        request->m_open = false;
    return std::move(*changes);
}

}
