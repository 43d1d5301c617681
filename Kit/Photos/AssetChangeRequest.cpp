/*
 * Keeps the identifiers to delete in a per-thread list that exists only between beginChanges and
 * endChanges. deleteAssets appends to that list, and endChanges hands it over and clears it so the
 * next block starts empty.
 */
#include "Kit/Photos/AssetChangeRequest.hpp"

#include "Kit/Foundation/FatalError.hpp"

#include <algorithm>
#include <memory>

namespace kit {

namespace {

// The identifiers to delete of the change block running on this thread; null outside any.
thread_local std::vector<std::string>* currentDeletions = nullptr;
constexpr std::string_view source = "Kit/AssetChangeRequest";

}

void AssetChangeRequest::deleteAssets(const std::vector<Asset>& assets)
{
    if (!currentDeletions)
        fatalError("deleteAssets called outside a photo library change block", source);
    for (auto& asset : assets) {
        // A linear search drops duplicates, so an asset asked for twice is listed once, in
        // first-request order.
        if (std::find(currentDeletions->begin(), currentDeletions->end(), asset.localIdentifier) == currentDeletions->end())
            currentDeletions->push_back(asset.localIdentifier);
    }
}

void AssetChangeRequest::beginChanges()
{
    if (currentDeletions)
        fatalError("photo library change blocks cannot nest", source);
    currentDeletions = new std::vector<std::string>;
}

std::vector<std::string> AssetChangeRequest::endChanges()
{
    // Ownership frees the list here; with no open block, the result is an empty list rather than a
    // failure.
    std::unique_ptr<std::vector<std::string>> deletions(currentDeletions);
    currentDeletions = nullptr;
    return deletions ? std::move(*deletions) : std::vector<std::string> {};
}

}
