#include "Kit/Photos/AssetRemover.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Photos/DurableFiles.hpp"
#include "Kit/Photos/OriginalFile.hpp"

namespace kit {

AssetRemover::AssetRemover(std::filesystem::path directory)
    : m_directory(std::move(directory))
{
}

std::optional<std::string> AssetRemover::setAside(const std::vector<Asset>& assets)
{
    std::string error;
    for (auto& asset : assets) {
        // The name comes from the catalog; only a plain one of this folder is ever renamed.
        if (!OriginalFile::isPlainName(asset.fileName)) {
            putBack();
            return "The catalog names a file outside the photo library: " + asset.fileName;
        }
        Moved moved { m_directory / asset.fileName, m_directory / (std::string(hiddenPrefix) + asset.fileName) };
        if (!DurableFiles::rename(moved.original, moved.hidden, &error)) {
            putBack();
            return error;
        }
        m_moved.push_back(std::move(moved));
    }
    // The originals must be out of sight on disk before the catalog forgets them.
    if (!m_moved.empty() && !DurableFiles::flushFolder(m_directory, &error)) {
        putBack();
        return error;
    }
    return std::nullopt;
}

void AssetRemover::putBack()
{
    for (auto& moved : m_moved)
        DurableFiles::rename(moved.hidden, moved.original, nullptr);
    m_moved.clear();
}

void AssetRemover::removeSetAside()
{
    for (auto& moved : m_moved)
        FileManager::removeItem(moved.hidden);
    m_moved.clear();
}

}
