#include "Kit/Imaging/JPEGCodec.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/ExifSegment.hpp"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// libjpeg reports errors (and, here, warnings) by calling our handler, which longjmps back to the
// setjmp in the function that called libjpeg. The functions that call setjmp (readHeader,
// readPixels, compress) therefore keep no C++ object with a destructor in their frames and keep
// their state in a plain struct owned by the caller; the caller, outside any setjmp frame, owns
// the libjpeg structs and buffers through guards.

namespace kit {

namespace {

struct ErrorManager {
    jpeg_error_mgr base; // first, so that a j_common_ptr's err can be read as an ErrorManager
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct ReadState {
    ErrorManager error;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct info;
    bool created;
};

struct WriteState {
    ErrorManager error;
    jpeg_compress_struct info;
    bool created;
    unsigned char* output; // malloc'd by libjpeg's memory destination
    unsigned long outputSize;
    const Bitmap* bitmap;
    int quality;
    bool fullChroma;
    const uint8_t* exif;
    unsigned exifSize;
};

[[noreturn]] void failWithMessage(j_common_ptr common)
{
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    (*common->err->format_message)(common, error->message);
    std::longjmp(error->jump, 1);
}

// Level -1 is a warning: corrupt data that libjpeg would paper over, a file that ends early.
// Such a file is refused rather than shown half-grey. Trace messages (level ≥ 0) are dropped.
void failOnWarning(j_common_ptr common, int level)
{
    if (level < 0)
        failWithMessage(common);
}

void printNothing(j_common_ptr) { }

void limitScans(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > JPEGCodec::maximumScans) {
        auto* error = reinterpret_cast<ErrorManager*>(common->err);
        std::snprintf(error->message, sizeof error->message, "more than %d scans", JPEGCodec::maximumScans);
        std::longjmp(error->jump, 1);
    }
}

void installErrorManager(ErrorManager& error)
{
    jpeg_std_error(&error.base);
    error.base.error_exit = failWithMessage;
    error.base.emit_message = failOnWarning;
    error.base.output_message = printNothing;
}

bool readHeader(ReadState* state, const uint8_t* data, size_t size)
{
    if (setjmp(state->error.jump))
        return false;
    jpeg_create_decompress(&state->info);
    state->created = true;
    state->info.mem->max_memory_to_use = JPEGCodec::maximumMemoryBytes;
    state->progress.progress_monitor = limitScans;
    state->info.progress = &state->progress;
    jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&state->info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&state->info, TRUE);
    return true;
}

bool readPixels(ReadState* state, Bitmap* bitmap)
{
    if (setjmp(state->error.jump))
        return false;
    state->info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&state->info);
    if (state->info.output_width != unsigned(bitmap->width()) || state->info.output_height != unsigned(bitmap->height())
        || state->info.output_components != 4) {
        std::snprintf(state->error.message, sizeof state->error.message, "unexpected output layout");
        return false;
    }
    while (state->info.output_scanline < state->info.output_height) {
        JSAMPROW row = bitmap->row(int(state->info.output_scanline));
        jpeg_read_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_decompress(&state->info);
    return true;
}

bool compress(WriteState* state)
{
    if (setjmp(state->error.jump))
        return false;
    jpeg_create_compress(&state->info);
    state->created = true;
    jpeg_mem_dest(&state->info, &state->output, &state->outputSize);
    state->info.image_width = JDIMENSION(state->bitmap->width());
    state->info.image_height = JDIMENSION(state->bitmap->height());
    state->info.input_components = 4;
    state->info.in_color_space = JCS_EXT_BGRA; // the alpha byte is skipped
    jpeg_set_defaults(&state->info);
    jpeg_set_quality(&state->info, state->quality, TRUE);
    if (state->fullChroma) {
        state->info.comp_info[0].h_samp_factor = 1;
        state->info.comp_info[0].v_samp_factor = 1;
    }
    // An EXIF file: its APP1 segment comes right after the start of image, without a JFIF one.
    state->info.write_JFIF_header = FALSE;
    jpeg_start_compress(&state->info, TRUE);
    jpeg_write_marker(&state->info, JPEG_APP0 + 1, state->exif, state->exifSize);
    while (state->info.next_scanline < state->info.image_height) {
        // libjpeg only reads the row; its prototype is older than const.
        JSAMPROW row = const_cast<uint8_t*>(state->bitmap->row(int(state->info.next_scanline)));
        jpeg_write_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_compress(&state->info);
    return true;
}

class ReadGuard {
public:
    explicit ReadGuard(ReadState& state)
        : m_state(state)
    {
    }
    ~ReadGuard()
    {
        if (m_state.created)
            jpeg_destroy_decompress(&m_state.info);
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    ReadState& m_state;
};

class WriteGuard {
public:
    explicit WriteGuard(WriteState& state)
        : m_state(state)
    {
    }
    ~WriteGuard()
    {
        if (m_state.created)
            jpeg_destroy_compress(&m_state.info);
        std::free(m_state.output);
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    WriteState& m_state;
};

// libjpeg scales by n/8 (n from 1 to 8 here) during the inverse DCT, so a scaled decode never
// holds the full picture. The output size is computed from the header alone.
bool chooseScale(ReadState* state, int maximumShortSide)
{
    if (setjmp(state->error.jump))
        return false;
    auto& info = state->info;
    info.scale_num = 8;
    info.scale_denom = 8;
    auto shortSide = std::min(info.image_width, info.image_height);
    if (maximumShortSide > 0 && shortSide > unsigned(maximumShortSide)) {
        unsigned numerator = 1;
        while (numerator < 8 && (shortSide * numerator + 7) / 8 < unsigned(maximumShortSide))
            ++numerator;
        info.scale_num = numerator;
    }
    jpeg_calc_output_dimensions(&info);
    return true;
}

// The orientation from the first EXIF APP1 segment; nothing when a segment is corrupt.
std::optional<ImageOrientation> orientationFromMarkers(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        auto exif = ExifSegment::readOrientation({ marker->data, marker->data_length });
        if (exif.status == ExifSegment::Status::corrupt)
            return std::nullopt;
        if (exif.status == ExifSegment::Status::valid)
            return exif.orientation;
    }
    return ImageOrientation::up;
}

}

bool JPEGCodec::hasSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

JPEGCodec::Info JPEGCodec::readInfo(std::span<const uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return { 0, 0, ImageOrientation::up, "not a JPEG file" };
    ReadState state {};
    installErrorManager(state.error);
    state.info.err = &state.error.base;
    ReadGuard guard(state);
    if (!readHeader(&state, bytes.data(), bytes.size()))
        return { 0, 0, ImageOrientation::up, state.error.message };
    auto orientation = orientationFromMarkers(state.info);
    if (!orientation)
        return { 0, 0, ImageOrientation::up, "corrupt EXIF data" };
    return { int(state.info.image_width), int(state.info.image_height), *orientation, {} };
}

JPEGCodec::Decoded JPEGCodec::decode(std::span<const uint8_t> bytes, int maximumShortSide)
{
    if (!hasSignature(bytes))
        return { nullptr, ImageOrientation::up, "not a JPEG file" };
    ReadState state {};
    installErrorManager(state.error);
    state.info.err = &state.error.base;
    ReadGuard guard(state);

    if (!readHeader(&state, bytes.data(), bytes.size()))
        return { nullptr, ImageOrientation::up, state.error.message };
    auto orientation = orientationFromMarkers(state.info);
    if (!orientation)
        return { nullptr, ImageOrientation::up, "corrupt EXIF data" };
    if (!chooseScale(&state, maximumShortSide))
        return { nullptr, ImageOrientation::up, state.error.message };
    if (!Bitmap::isValidSize(state.info.output_width, state.info.output_height)) {
        return { nullptr, ImageOrientation::up,
            "image of " + std::to_string(state.info.image_width) + " x " + std::to_string(state.info.image_height) + " pixels is too large" };
    }
    auto bitmap = Bitmap::create(int(state.info.output_width), int(state.info.output_height));
    if (!bitmap)
        return { nullptr, ImageOrientation::up, "out of memory" };
    if (!readPixels(&state, bitmap.get()))
        return { nullptr, ImageOrientation::up, state.error.message };
    return { std::move(bitmap), *orientation, {} };
}

JPEGCodec::Encoded JPEGCodec::encode(const Bitmap& bitmap, ImageOrientation orientation, double quality, std::optional<double> takenSecondsSince1970)
{
    if (!std::isfinite(quality))
        quality = 1;
    auto exif = ExifSegment::make(orientation, takenSecondsSince1970);
    WriteState state {};
    installErrorManager(state.error);
    state.info.err = &state.error.base;
    state.bitmap = &bitmap;
    state.quality = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // Best-quality files keep full colour resolution; below that, halving the chroma is the usual
    // trade of size for detail nobody sees.
    state.fullChroma = quality >= 0.9;
    state.exif = exif.data();
    state.exifSize = unsigned(exif.size());
    WriteGuard guard(state);
    if (!compress(&state))
        return { std::nullopt, state.error.message };
    return { std::vector<uint8_t>(state.output, state.output + state.outputSize), {} };
}

}
