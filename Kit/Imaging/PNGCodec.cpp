/*
 * Decodes PNG bytes held in memory into a premultiplied BGRA Bitmap, and encodes a Bitmap into PNG
 * bytes collected in a growing malloc'd buffer. decode checks the signature, creates the libpng
 * structs, reads the header, checks the size against Bitmap's limits and allocates the bitmap.
 * libpng then decodes rows straight into the bitmap, and the result is premultiplied. encode
 * unpremultiplies into a separate RGBA copy and has libpng write it through appendOutput. Each
 * side hands one ReadState or WriteState to libpng as both its error pointer and its io pointer,
 * and that state's message carries the failure reason back to the caller.
 */
#include "Kit/Imaging/PNGCodec.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/PixelAlpha.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

// libpng reports errors by calling our handler, which longjmps back to the setjmp in the function
// that called libpng. The functions that call setjmp (readHeader, readPixels, writeImage) therefore
// keep no C++ object with a destructor in their frames and keep their state in a plain struct
// owned by the caller; the caller, outside any setjmp frame, owns the libpng structs and buffers
// through guards.

namespace kit {

namespace {

// Room for the reason including its terminating null; snprintf cuts a longer libpng message to
// fit.
constexpr size_t messageCapacity = 200;

// Shared by readHeader, readPixels and readFromMemory: the input with a read cursor, the libpng
// structs that ReadGuard destroys, the header's size and the reason for a failure.
struct ReadState {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    char message[messageCapacity] = {};
};

// Shared by writeImage and appendOutput. WriteGuard frees output, so encode returns a copy of its
// first outputSize bytes.
struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_bytep* rows = nullptr;
    uint8_t* output = nullptr; // malloc'd, grown by appendOutput
    size_t outputSize = 0;
    size_t outputCapacity = 0;
    char message[messageCapacity] = {};
};

// The error handler for both reading and writing. State must be the type whose address was given
// as the error pointer at creation. A null message becomes "unknown error", and png_longjmp lands
// in the setjmp of readHeader, readPixels or writeImage, which then returns false.
template<typename State>
[[noreturn]] void failWith(png_structp png, png_const_charp message)
{
    auto* state = static_cast<State*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

// A warning (a bad ancillary chunk, a CRC mismatch libpng would skip) ends decoding too: a file
// that is not entirely sound is not shown half-right.
template<typename State>
void warnAndFail(png_structp png, png_const_charp message)
{
    failWith<State>(png, message);
}

// The subtraction cannot wrap because offset never passes size, so a huge length cannot slip past
// the check. A short read is an error, so a truncated file ends decoding instead of leaving rows
// unfilled.
void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->size - state->offset < length)
        png_error(png, "file is truncated");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

bool readHeader(ReadState* state)
{
    // Nonzero only when failWith jumps back here, and by then state->message holds the reason.
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_read_fn(state->png, state, readFromMemory);
    // libpng refuses a header wider or taller than Bitmap's maximum on its own, ahead of decode's
    // fuller size check.
    png_set_user_limits(state->png, Bitmap::maximumDimension, Bitmap::maximumDimension);
    // Many tools embed sRGB profiles that libpng knows to be slightly off; that is no reason to
    // refuse the picture.
    png_set_option(state->png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_read_info(state->png, state->info);
    state->width = png_get_image_width(state->png, state->info);
    state->height = png_get_image_height(state->png, state->info);
    return true;
}

// Asks libpng for 8-bit B, G, R, A rows whatever the file holds.
void requestBGRA(png_structp png, png_infop info)
{
    // For example, a 2-bit grey file with a tRNS chunk is expanded to 8-bit grey, given alpha from
    // tRNS and copied into R, G and B, ending at 4 bytes per pixel. A file with neither alpha nor
    // tRNS gets an opaque 0xff filler after the colour.
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // This makes png_read_image run every pass of an interlaced file itself, so readPixels still
    // reads whole rows in one call.
    png_set_interlace_handling(png);
}

bool readPixels(ReadState* state, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    requestBGRA(state->png, state->info);
    png_read_update_info(state->png, state->info);
    // png_read_image writes one full row into each pointer, and those pointers were laid out for 4
    // bytes per pixel. Any other row size after the transformations is refused before a row is
    // written.
    if (png_get_rowbytes(state->png, state->info) != size_t(state->width) * 4)
        png_error(state->png, "unsupported pixel layout");
    png_read_image(state->png, rows);
    // This reads the chunks after the image data, so damage at the end of the file also fails
    // decoding.
    png_read_end(state->png, nullptr);
    return true;
}

void appendOutput(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (state->outputCapacity - state->outputSize < length) {
        // The buffer at least doubles, so many small writes cost amortised constant time. For
        // example, the first 8-byte write into an empty buffer grows it to 8 + 4096 = 4104 bytes.
        size_t capacity = std::max(state->outputCapacity * 2, state->outputSize + length + 4096);
        auto* grown = static_cast<uint8_t*>(std::realloc(state->output, capacity));
        // A failed realloc leaves the old block in state->output, where WriteGuard still frees it.
        if (!grown)
            png_error(png, "out of memory");
        state->output = grown;
        state->outputCapacity = capacity;
    }
    std::memcpy(state->output + state->outputSize, data, length);
    state->outputSize += length;
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) { }

bool writeImage(WriteState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_write_fn(state->png, state, appendOutput, flushNothing);
    // 8-bit RGBA, not interlaced, which is the layout of the straight copy that encode builds.
    png_set_IHDR(state->png, state->info, state->width, state->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    png_write_image(state->png, state->rows);
    png_write_end(state->png, nullptr);
    return true;
}

// It holds a reference, so at destruction it sees the info pointer set after the guard was made.
// It destroys whatever decode created on every path out.
class ReadGuard {
public:
    explicit ReadGuard(ReadState& state)
        : m_state(state)
    {
    }
    ~ReadGuard() { png_destroy_read_struct(&m_state.png, m_state.info ? &m_state.info : nullptr, nullptr); }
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
    // free of a null output is a no-op, so a failure before the first write is covered.
    ~WriteGuard()
    {
        png_destroy_write_struct(&m_state.png, m_state.info ? &m_state.info : nullptr);
        std::free(m_state.output);
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    WriteState& m_state;
};

// libpng delivers straight alpha and Bitmap holds premultiplied colour. Opaque pixels are skipped
// because (c·255 + 127) / 255 is c anyway.
void premultiply(Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t* p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 4) {
            if (p[3] == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = PixelAlpha::premultiply(p[c], p[3]);
        }
    }
}

}

bool PNGCodec::hasSignature(std::span<const uint8_t> bytes)
{
    // The first 8 bytes must equal the PNG signature; fewer than 8 bytes can never match.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

PNGCodec::Decoded PNGCodec::decode(std::span<const uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return { nullptr, "not a PNG file" };
    ReadState state;
    state.data = bytes.data();
    state.size = bytes.size();
    // &state becomes the error pointer that failWith reads; readHeader later sets the same state
    // as the io pointer.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, failWith<ReadState>, warnAndFail<ReadState>);
    if (!state.png)
        return { nullptr, "out of memory" };
    // Made right after the read struct exists, so every later return frees it.
    ReadGuard guard(state);
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        return { nullptr, "out of memory" };

    if (!readHeader(&state))
        return { nullptr, state.message };
    // The size is checked after the header and before Bitmap::create, so a hostile header cannot
    // make decode take pixel memory for a huge declared size.
    if (!Bitmap::isValidSize(state.width, state.height))
        return { nullptr, "image of " + std::to_string(state.width) + " x " + std::to_string(state.height) + " pixels is too large" };
    auto bitmap = Bitmap::create(int(state.width), int(state.height));
    if (!bitmap)
        return { nullptr, "out of memory" };
    // Pointers into the bitmap's own rows, so libpng decodes into it with no extra copy.
    std::vector<png_bytep> rows(state.height);
    for (int y = 0; y < bitmap->height(); ++y)
        rows[size_t(y)] = bitmap->row(y);
    if (!readPixels(&state, rows.data()))
        return { nullptr, state.message };
    // Only reached on success; a failed readPixels returns early and drops the partly filled
    // bitmap.
    premultiply(*bitmap);
    return { std::move(bitmap), {} };
}

PNGCodec::Encoded PNGCodec::encode(const Bitmap& bitmap)
{
    // PNG stores straight alpha, R G B A.
    std::vector<uint8_t> straight(bitmap.dataSize());
    std::vector<png_bytep> rows(size_t(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y) {
        const uint8_t* in = bitmap.row(y);
        // Rows are spaced by the bitmap's bytesPerRow, so the copy has the same layout and fits
        // within dataSize bytes.
        uint8_t* out = straight.data() + size_t(y) * bitmap.bytesPerRow();
        rows[size_t(y)] = out;
        // The bitmap is premultiplied BGRA, so in[2] is red and in[0] is blue. Each colour is
        // divided by its own pixel's alpha.
        for (int x = 0; x < bitmap.width(); ++x, in += 4, out += 4) {
            out[0] = PixelAlpha::unpremultiply(in[2], in[3]);
            out[1] = PixelAlpha::unpremultiply(in[1], in[3]);
            out[2] = PixelAlpha::unpremultiply(in[0], in[3]);
            out[3] = in[3];
        }
    }

    WriteState state;
    state.width = png_uint_32(bitmap.width());
    state.height = png_uint_32(bitmap.height());
    state.rows = rows.data();
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, failWith<WriteState>, warnAndFail<WriteState>);
    if (!state.png)
        return { std::nullopt, "out of memory" };
    WriteGuard guard(state);
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        return { std::nullopt, "out of memory" };
    if (!writeImage(&state))
        return { std::nullopt, state.message };
    // The bytes are copied out because WriteGuard frees output as encode returns.
    return { std::vector<uint8_t>(state.output, state.output + state.outputSize), {} };
}

}
