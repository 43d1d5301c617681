/*
 * Names the V4L2 capture classes and pixel-format enum, for headers that need only the names.
 */
#pragma once

namespace kit {

class V4L2CameraSource;
class V4L2Capture;
class V4L2Device;
class V4L2DeviceDirectory;
class V4L2FormatChooser;
class V4L2FrameConverter;
class V4L2FrameTiming;
class V4L2MjpegDecoder;
class V4L2Stream;
class V4L2ZoomControl;
enum class V4L2PixelFormat;

}
