#include "Classes/Capture/DocumentManager.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"

#include <algorithm>
#include <mutex>

namespace {

constexpr double thumbnailQuality = 1.0;
// The placeholder is drawn for the phone's screen; the square crop works in pixels, so any of
// its scales serves.
constexpr double placeholderScale = 3;

}

std::filesystem::path DocumentManager::thumbnailPath()
{
    return kit::Sandbox::documentsDirectory() / "test.png";
}

// The old file is replaced, never removed first: until the rename the old thumbnail stays whole, and
// a failed store keeps it.
void DocumentManager::saveThumbnail(const std::shared_ptr<const kit::Image>& image)
{
    auto data = image ? kit::ImageCoder::encodeJPEG(*image, thumbnailQuality) : std::nullopt;
    if (!data)
        return;
    // Taken by every store, from the data output queue or the main thread; guards the file.
    static std::mutex storing;
    std::lock_guard lock(storing);
    std::string error;
    if (kit::FileManager::writeAtomically(thumbnailPath(), *data, &error))
        kit::Console::print("file saved");
    else
        kit::Console::print("error saving file: " + error);
}

std::shared_ptr<const kit::Image> DocumentManager::loadThumbnail()
{
    auto path = thumbnailPath();
    std::shared_ptr<const kit::Image> image;
    if (kit::FileManager::fileExists(path))
        image = kit::ImageCoder::readFile(path, maximumDecodedSide);
    return squareCrop(image ? image : placeholder());
}

// A centred square of the smaller side. The side is measured in pixels of the bitmap, the same
// units as the crop, so images with a scale other than 1 are cropped to their centre too.
std::shared_ptr<const kit::Image> DocumentManager::squareCrop(const std::shared_ptr<const kit::Image>& image)
{
    if (!image)
        return placeholder();
    auto& bitmap = *image->bitmap();
    double side = std::min(bitmap.width(), bitmap.height());
    auto square = bitmap.cropped(kit::Rect::make((bitmap.width() - side) * 0.5, (bitmap.height() - side) * 0.5, side, side));
    if (!square)
        return placeholder();
    return kit::Image::create(std::move(square), 0, image->orientation());
}

// The bundle's "default.png"; a blank pixel if even that is missing, so a load never fails.
std::shared_ptr<const kit::Image> DocumentManager::placeholder()
{
    auto image = kit::ImageCoder::imageNamed(kit::Bundle::main().resourceDirectory() / "Images", "default", placeholderScale);
    if (image)
        return image;
    kit::Console::print("Missing placeholder image default.png");
    return kit::Image::create(kit::Bitmap::create(1, 1));
}
