#include "Kit/Writer/BGRAToYUVConverter.hpp"

#include <cstring>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#    include <immintrin.h>
#endif

namespace kit {

namespace {

// BT.709: Y' = 0.2126 R + 0.7152 G + 0.0722 B, scaled to 16..235 and the chroma to 16..240, in
// 16.16 fixed point.
constexpr int fixed(double value)
{
    return int(value * 65536 + (value >= 0 ? 0.5 : -0.5));
}
constexpr double lumaScale = 219.0 / 255, chromaScale = 224.0 / 255;
constexpr int yR = fixed(0.2126 * lumaScale), yG = fixed(0.7152 * lumaScale), yB = fixed(0.0722 * lumaScale);
constexpr int cbR = fixed(-0.2126 / 1.8556 * chromaScale), cbG = fixed(-0.7152 / 1.8556 * chromaScale), cbB = fixed(0.5 * chromaScale);
constexpr int crR = fixed(0.5 * chromaScale), crG = fixed(-0.7152 / 1.5748 * chromaScale), crB = fixed(-0.0722 / 1.5748 * chromaScale);
constexpr int lumaOffset = (16 << 16) + (1 << 15);
// Chroma sums four pixels: two more bits, and the rounding to match.
constexpr int chromaOffset = (128 << 18) + (1 << 17);

inline uint8_t luma(const uint8_t* pixel)
{
    return uint8_t((yR * pixel[2] + yG * pixel[1] + yB * pixel[0] + lumaOffset) >> 16);
}

void convertRowPairScalar(const uint8_t* top, const uint8_t* bottom, int begin, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb, uint8_t* cr)
{
    for (int x = begin; x < width; x += 2) {
        const uint8_t* a = top + x * 4;
        const uint8_t* b = bottom + x * 4;
        yTop[x] = luma(a);
        yTop[x + 1] = luma(a + 4);
        yBottom[x] = luma(b);
        yBottom[x + 1] = luma(b + 4);
        int blue = a[0] + a[4] + b[0] + b[4];
        int green = a[1] + a[5] + b[1] + b[5];
        int red = a[2] + a[6] + b[2] + b[6];
        cb[x / 2] = uint8_t((cbR * red + cbG * green + cbB * blue + chromaOffset) >> 18);
        cr[x / 2] = uint8_t((crR * red + crG * green + crB * blue + chromaOffset) >> 18);
    }
}

#if defined(__SSE2__)

// The same weights in 1.15 fixed point, so that they fit the 16-bit lanes of _mm_madd_epi16: the
// results differ from the 16.16 ones by at most one step, and only where a value falls on a
// rounding edge.
constexpr int16_t fixed15(int weight16)
{
    return int16_t((weight16 + 1) >> 1);
}
constexpr int vectorLumaOffset = (16 << 15) + (1 << 14);
constexpr int vectorChromaOffset = (128 << 17) + (1 << 16);

// Sums each pair of neighbouring 32-bit lanes of a and of b: { a0+a1, a2+a3, b0+b1, b2+b3 }.
inline __m128i addPairs(__m128i a, __m128i b)
{
    __m128 af = _mm_castsi128_ps(a), bf = _mm_castsi128_ps(b);
    __m128i even = _mm_castps_si128(_mm_shuffle_ps(af, bf, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i odd = _mm_castps_si128(_mm_shuffle_ps(af, bf, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
}

// Eight pixels' luma from eight BGRA pixels.
inline __m128i lumaOf8(const uint8_t* bgra, __m128i weights, __m128i offset)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra));
    __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 16));
    __m128i low = addPairs(_mm_madd_epi16(_mm_unpacklo_epi8(first, zero), weights), _mm_madd_epi16(_mm_unpackhi_epi8(first, zero), weights));
    __m128i high = addPairs(_mm_madd_epi16(_mm_unpacklo_epi8(second, zero), weights), _mm_madd_epi16(_mm_unpackhi_epi8(second, zero), weights));
    low = _mm_srai_epi32(_mm_add_epi32(low, offset), 15);
    high = _mm_srai_epi32(_mm_add_epi32(high, offset), 15);
    return _mm_packs_epi32(low, high);
}

// The sums of two 2 x 2 blocks' channels, { B G R A } of each, from four pixels of each row.
inline __m128i blockSums(const uint8_t* top, const uint8_t* bottom)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
    __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    left = _mm_add_epi16(left, _mm_srli_si128(left, 8));
    right = _mm_add_epi16(right, _mm_srli_si128(right, 8));
    return _mm_unpacklo_epi64(left, right);
}

// Four blocks' chroma from their channel sums.
inline __m128i chromaOf4(__m128i firstSums, __m128i secondSums, __m128i weights, __m128i offset)
{
    __m128i value = addPairs(_mm_madd_epi16(firstSums, weights), _mm_madd_epi16(secondSums, weights));
    return _mm_srai_epi32(_mm_add_epi32(value, offset), 17);
}

// Eight pixels of both rows at a time from `x` on; returns where the scalar loop takes over.
int convertRowPairVector(const uint8_t* top, const uint8_t* bottom, int x, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb, uint8_t* cr)
{
    const __m128i lumaWeights = _mm_setr_epi16(fixed15(yB), fixed15(yG), fixed15(yR), 0, fixed15(yB), fixed15(yG), fixed15(yR), 0);
    const __m128i cbWeights = _mm_setr_epi16(fixed15(cbB), fixed15(cbG), fixed15(cbR), 0, fixed15(cbB), fixed15(cbG), fixed15(cbR), 0);
    const __m128i crWeights = _mm_setr_epi16(fixed15(crB), fixed15(crG), fixed15(crR), 0, fixed15(crB), fixed15(crG), fixed15(crR), 0);
    const __m128i lumaOffset8 = _mm_set1_epi32(vectorLumaOffset);
    const __m128i chromaOffset4 = _mm_set1_epi32(vectorChromaOffset);
    for (; x + 8 <= width; x += 8) {
        const uint8_t* a = top + x * 4;
        const uint8_t* b = bottom + x * 4;
        __m128i lumas = _mm_packus_epi16(lumaOf8(a, lumaWeights, lumaOffset8), lumaOf8(b, lumaWeights, lumaOffset8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(yTop + x), lumas);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(yBottom + x), _mm_srli_si128(lumas, 8));
        __m128i first = blockSums(a, b);
        __m128i second = blockSums(a + 16, b + 16);
        __m128i cbs = chromaOf4(first, second, cbWeights, chromaOffset4);
        __m128i crs = chromaOf4(first, second, crWeights, chromaOffset4);
        __m128i chroma = _mm_packus_epi16(_mm_packs_epi32(cbs, crs), _mm_setzero_si128());
        int cbWord = _mm_cvtsi128_si32(chroma);
        int crWord = _mm_cvtsi128_si32(_mm_srli_si128(chroma, 4));
        std::memcpy(cb + x / 2, &cbWord, 4);
        std::memcpy(cr + x / 2, &crWord, 4);
    }
    return x;
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#    define DUVIK_CONVERTER_AVX2 1

// The SSE2 steps on sixteen pixels at a time, with the same weights and rounding, so the two give
// the same bytes. AVX2 works within each 128-bit half; the permutes put the halves' results back
// in pixel order. Chosen at run time where the processor has it: it halves the conversion's time,
// which the video encoder's thread spends before every frame it encodes.
#    define AVX2_FUNCTION __attribute__((target("avx2")))

AVX2_FUNCTION inline __m256i addPairs256(__m256i a, __m256i b)
{
    __m256 af = _mm256_castsi256_ps(a), bf = _mm256_castsi256_ps(b);
    __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(af, bf, _MM_SHUFFLE(2, 0, 2, 0)));
    __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(af, bf, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_add_epi32(even, odd);
}

// Sixteen pixels' luma, in order, as 16-bit lanes.
AVX2_FUNCTION inline __m256i lumaOf16(const uint8_t* bgra, __m256i weights, __m256i offset)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 32));
    // Pixels 0-3 | 4-7, and 8-11 | 12-15.
    __m256i low = addPairs256(_mm256_madd_epi16(_mm256_unpacklo_epi8(first, zero), weights), _mm256_madd_epi16(_mm256_unpackhi_epi8(first, zero), weights));
    __m256i high = addPairs256(_mm256_madd_epi16(_mm256_unpacklo_epi8(second, zero), weights), _mm256_madd_epi16(_mm256_unpackhi_epi8(second, zero), weights));
    low = _mm256_srai_epi32(_mm256_add_epi32(low, offset), 15);
    high = _mm256_srai_epi32(_mm256_add_epi32(high, offset), 15);
    // Packed per half as 0-3, 8-11 | 4-7, 12-15.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
}

// The channel sums of four 2 x 2 blocks, as 0, 1 | 2, 3.
AVX2_FUNCTION inline __m256i blockSums8(const uint8_t* top, const uint8_t* bottom)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    __m256i left = _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
    __m256i right = _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
    left = _mm256_add_epi16(left, _mm256_srli_si256(left, 8));
    right = _mm256_add_epi16(right, _mm256_srli_si256(right, 8));
    return _mm256_unpacklo_epi64(left, right);
}

// Eight blocks' chroma, in order, from the sums of blocks 0-3 and 4-7.
AVX2_FUNCTION inline __m256i chromaOf8(__m256i firstSums, __m256i secondSums, __m256i weights, __m256i offset)
{
    // Blocks 0, 1, 4, 5 | 2, 3, 6, 7.
    __m256i value = addPairs256(_mm256_madd_epi16(firstSums, weights), _mm256_madd_epi16(secondSums, weights));
    value = _mm256_srai_epi32(_mm256_add_epi32(value, offset), 17);
    return _mm256_permutevar8x32_epi32(value, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

// One pixel's B, G, R weights in 16-bit lanes, for each of the four pixels a register holds.
AVX2_FUNCTION inline __m256i weights256(int blue, int green, int red)
{
    return _mm256_setr_epi16(fixed15(blue), fixed15(green), fixed15(red), 0, fixed15(blue), fixed15(green), fixed15(red), 0,
        fixed15(blue), fixed15(green), fixed15(red), 0, fixed15(blue), fixed15(green), fixed15(red), 0);
}

AVX2_FUNCTION int convertRowPairAVX2(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb, uint8_t* cr)
{
    const __m256i lumaWeights = weights256(yB, yG, yR);
    const __m256i cbWeights = weights256(cbB, cbG, cbR);
    const __m256i crWeights = weights256(crB, crG, crR);
    const __m256i lumaOffset16 = _mm256_set1_epi32(vectorLumaOffset);
    const __m256i chromaOffset8 = _mm256_set1_epi32(vectorChromaOffset);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint8_t* a = top + x * 4;
        const uint8_t* b = bottom + x * 4;
        // Top 0-7, bottom 0-7 | top 8-15, bottom 8-15, then top 0-15 | bottom 0-15.
        __m256i lumas = _mm256_packus_epi16(lumaOf16(a, lumaWeights, lumaOffset16), lumaOf16(b, lumaWeights, lumaOffset16));
        lumas = _mm256_permute4x64_epi64(lumas, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yTop + x), _mm256_castsi256_si128(lumas));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yBottom + x), _mm256_extracti128_si256(lumas, 1));
        __m256i first = blockSums8(a, b);
        __m256i second = blockSums8(a + 32, b + 32);
        __m256i cbs = chromaOf8(first, second, cbWeights, chromaOffset8);
        __m256i crs = chromaOf8(first, second, crWeights, chromaOffset8);
        // Cb 0-3, Cr 0-3 | Cb 4-7, Cr 4-7 as bytes in each half's first eight; then Cb 0-7, Cr 0-7.
        __m256i chroma = _mm256_packus_epi16(_mm256_packs_epi32(cbs, crs), _mm256_setzero_si256());
        chroma = _mm256_permutevar8x32_epi32(chroma, _mm256_setr_epi32(0, 4, 1, 5, 2, 3, 6, 7));
        __m128i bytes = _mm256_castsi256_si128(chroma);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), _mm_srli_si128(bytes, 8));
    }
    return x;
}

bool hasAVX2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

void convertRowPair(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb, uint8_t* cr, bool avx2)
{
    int done = 0;
#if defined(DUVIK_CONVERTER_AVX2)
    if (avx2)
        done = convertRowPairAVX2(top, bottom, width, yTop, yBottom, cb, cr);
#else
    (void)avx2;
#endif
#if defined(__SSE2__)
    done = convertRowPairVector(top, bottom, done, width, yTop, yBottom, cb, cr);
#endif
    convertRowPairScalar(top, bottom, done, width, yTop, yBottom, cb, cr);
}

}

void BGRAToYUVConverter::convert(const uint8_t* bgra, size_t bytesPerRow, int width, int height, const Planes& planes)
{
#if defined(DUVIK_CONVERTER_AVX2)
    bool avx2 = hasAVX2();
#else
    bool avx2 = false;
#endif
    for (int y = 0; y + 1 < height; y += 2) {
        const uint8_t* top = bgra + size_t(y) * bytesPerRow;
        convertRowPair(top, top + bytesPerRow, width, planes.y + size_t(y) * size_t(planes.yStride), planes.y + size_t(y + 1) * size_t(planes.yStride),
            planes.cb + size_t(y / 2) * size_t(planes.cbStride), planes.cr + size_t(y / 2) * size_t(planes.crStride), avx2);
    }
}

}
