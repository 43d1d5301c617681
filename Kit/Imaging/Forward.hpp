#pragma once

// Declares the types of Kit Imaging, for headers that only name them.

namespace kit {

class Bitmap;
class ExifSegment;
class Image;
class ImageAssetLocator;
class ImageCoder;
class ImageContext;
class JPEGCodec;
class PNGCodec;
enum class ImageOrientation;
enum class ImageRenderingMode;
struct PixelRect;

}
