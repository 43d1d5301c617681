/*
 * Routes image bytes and files to the PNG or JPEG codec and wraps the result in an Image. Reading
 * runs readWithScale (size limit, file read), then decodeWithScale (format by signature, codec
 * call, one console line on failure), then Image::create. The public readers only choose the
 * scale, name and short-side limit. Encoding calls the codecs directly; the write methods report
 * through `error` rather than the console.
 */
#include "Kit/Imaging/ImageCoder.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageAssetLocator.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"
#include "Kit/Imaging/PNGCodec.hpp"

namespace kit {

namespace {

std::shared_ptr<const Image> decodeWithScale(std::span<const uint8_t> bytes, double scale, std::string name = {}, int maximumShortSide = 0)
{
    // The format is judged by the leading signature alone. Bytes that begin like a PNG or JPEG but
    // fail to decode print that codec's reason, not "unknown format".
    auto format = ImageCoder::formatOf(bytes);
    if (!format) {
        Console::print(bytes.empty() ? "Could not decode image: no data" : "Could not decode image: unknown format");
        return nullptr;
    }
    // A PNG is always up and decoded at full size. Only the JPEG codec receives maximumShortSide
    // and supplies an orientation.
    if (*format == ImageCoder::Format::png) {
        auto decoded = PNGCodec::decode(bytes);
        if (!decoded.bitmap) {
            Console::print("Could not decode PNG image: " + decoded.error);
            return nullptr;
        }
        return Image::create(std::move(decoded.bitmap), scale, ImageOrientation::up, std::move(name));
    }
    auto decoded = JPEGCodec::decode(bytes, maximumShortSide);
    if (!decoded.bitmap) {
        Console::print("Could not decode JPEG image: " + decoded.error);
        return nullptr;
    }
    return Image::create(std::move(decoded.bitmap), scale, decoded.orientation, std::move(name));
}

std::span<const uint8_t> bytesOf(const std::string& contents)
{
    // A view over the string's storage. The string outlives it because decodeWithScale finishes
    // before readWithScale returns.
    return { reinterpret_cast<const uint8_t*>(contents.data()), contents.size() };
}

std::shared_ptr<const Image> readWithScale(const std::filesystem::path& path, double scale, std::string name, int maximumShortSide = 0)
{
    auto size = FileManager::fileSize(path);
    // The size is checked before reading so that an oversized file is never loaded. When no size
    // can be learned, the check is skipped and any read failure is reported below.
    if (size && *size > ImageCoder::maximumFileBytes) {
        Console::print("Could not read image file: " + path.string() + " is larger than " + std::to_string(ImageCoder::maximumFileBytes) + " bytes");
        return nullptr;
    }
    std::string error;
    auto contents = FileManager::contentsOfFile(path, &error);
    if (!contents) {
        Console::print("Could not read image file: " + error);
        return nullptr;
    }
    return decodeWithScale(bytesOf(*contents), scale, std::move(name), maximumShortSide);
}

}

std::optional<ImageCoder::Format> ImageCoder::formatOf(std::span<const uint8_t> bytes)
{
    if (PNGCodec::hasSignature(bytes))
        return Format::png;
    if (JPEGCodec::hasSignature(bytes))
        return Format::jpeg;
    return std::nullopt;
}

std::shared_ptr<const Image> ImageCoder::decode(std::span<const uint8_t> bytes, double scale)
{
    return decodeWithScale(bytes, scale);
}

std::shared_ptr<const Image> ImageCoder::decodePNG(std::span<const uint8_t> bytes, double scale)
{
    // The format is checked first so that JPEG bytes passed here print "not a PNG file" instead of
    // decoding as a JPEG.
    if (formatOf(bytes) != Format::png) {
        Console::print("Could not decode PNG image: not a PNG file");
        return nullptr;
    }
    return decodeWithScale(bytes, scale);
}

std::shared_ptr<const Image> ImageCoder::decodeJPEG(std::span<const uint8_t> bytes, double scale)
{
    if (formatOf(bytes) != Format::jpeg) {
        Console::print("Could not decode JPEG image: not a JPEG file");
        return nullptr;
    }
    return decodeWithScale(bytes, scale);
}

std::shared_ptr<const Image> ImageCoder::readFile(const std::filesystem::path& path)
{
    return readWithScale(path, ImageAssetLocator::scaleOfFileName(path), {});
}

std::shared_ptr<const Image> ImageCoder::readFile(const std::filesystem::path& path, int maximumShortSide)
{
    return readWithScale(path, ImageAssetLocator::scaleOfFileName(path), {}, maximumShortSide);
}

std::shared_ptr<const Image> ImageCoder::imageNamed(const std::filesystem::path& folder, std::string_view name, double displayScale)
{
    auto match = ImageAssetLocator::bestFile(folder, name, displayScale);
    if (!match)
        return nullptr;
    return readWithScale(match->path, match->scale, std::string(name));
}

std::optional<std::vector<uint8_t>> ImageCoder::encodePNG(const Bitmap& bitmap)
{
    auto encoded = PNGCodec::encode(bitmap);
    if (!encoded.bytes)
        Console::print("Could not encode PNG image: " + encoded.error);
    // Moving hands the encoded bytes on without a copy; on failure this is nullopt, after the
    // console line.
    return std::move(encoded.bytes);
}

std::optional<std::vector<uint8_t>> ImageCoder::encodeJPEG(const Image& image, double quality, std::optional<double> takenSecondsSince1970)
{
    // The bitmap is dereferenced unchecked. The shown Image code makes no image without one:
    // create refuses a null bitmap, and the with- methods reuse an existing image's bitmap.
    auto encoded = JPEGCodec::encode(*image.bitmap(), image.orientation(), quality, takenSecondsSince1970);
    if (!encoded.bytes)
        Console::print("Could not encode JPEG image: " + encoded.error);
    return std::move(encoded.bytes);
}

bool ImageCoder::writePNG(const Bitmap& bitmap, const std::filesystem::path& path, std::string* error)
{
    auto encoded = PNGCodec::encode(bitmap);
    if (!encoded.bytes) {
        if (error)
            *error = "Could not encode PNG image: " + encoded.error;
        return false;
    }
    // Only the encode reason is written here; a failed write fills `error` through FileManager.
    return FileManager::writeAtomically(path, *encoded.bytes, error);
}

bool ImageCoder::writeJPEG(const Image& image, const std::filesystem::path& path, double quality, std::string* error)
{
    auto encoded = JPEGCodec::encode(*image.bitmap(), image.orientation(), quality);
    if (!encoded.bytes) {
        if (error)
            *error = "Could not encode JPEG image: " + encoded.error;
        return false;
    }
    return FileManager::writeAtomically(path, *encoded.bytes, error);
}

}
