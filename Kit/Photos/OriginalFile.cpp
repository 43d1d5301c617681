/*
 * Checks a catalog row's file name and turns it into a resolved path inside the library folder.
 * isPlainName judges the name by its text alone. resolve adds the filesystem checks: it resolves
 * both the folder and the file through links with canonical and requires the file's parent to be
 * the resolved folder.
 */
#include "Kit/Photos/OriginalFile.hpp"

#include "Kit/Photos/CatalogReconciler.hpp"

#include <system_error>

namespace kit {

bool OriginalFile::isPlainName(const std::string& fileName)
{
    if (fileName.empty() || fileName.starts_with('.') || CatalogReconciler::isLibraryFile(fileName))
        return false;
    return fileName.find('/') == std::string::npos && fileName.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> OriginalFile::resolve(const std::filesystem::path& directory, const std::string& fileName, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!isPlainName(fileName))
        return fail("The catalog names a file outside the photo library: " + fileName);
    std::error_code code;
    auto folder = std::filesystem::canonical(directory, code);
    if (code)
        return fail("No photo library at " + directory.string());
    auto file = std::filesystem::canonical(directory / fileName, code);
    if (code)
        return fail("The original " + fileName + " is missing");
    // Both sides are canonical, so a link in the folder that points elsewhere fails this
    // comparison, and so does a link to a directory through the regular-file test.
    if (file.parent_path() != folder || !std::filesystem::is_regular_file(file, code))
        return fail("The original " + fileName + " leads outside the photo library");
    return file;
}

}
