/*
 * Draws a frame's pictures into the canvas one row at a time. add gathers borrowed pictures from
 * the farthest to the nearest, and place turns each one's world position into a rectangle of the
 * sensor's picture. drawRow then walks the items nearest first, collecting the pieces of each line
 * that nearer opaque covers leave visible, and finally copies the opaque pieces and blends the
 * soft ones from the farthest. m_hidden and m_pieces are scratch state, reset on every row.
 */
#include "Kit/Capture/Scene/SceneDrawList.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Premultiplied "over": what is behind shows through by 1 - alpha.
uint32_t over(uint32_t source, uint32_t destination)
{
    // Pixels are premultiplied, so the source's channels already carry its alpha; keep is the
    // share of what is behind that still shows, and at 0 the source replaces it outright.
    uint32_t keep = 255 - (source >> 24);
    if (keep == 0)
        return source;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // A rounded division by 255 without dividing: a channel of 200 with keep 127 gives 25528,
        // then 100, as 200 × 127 / 255 = 99.6 rounds to.
        uint32_t behind = (destination >> shift & 0xff) * keep + 128;
        behind = (behind + (behind >> 8)) >> 8;
        // Capped at 255 per channel, alpha included.
        result |= std::min<uint32_t>(255, (source >> shift & 0xff) + behind) << shift;
    }
    return result;
}

void blend(uint32_t* destination, const uint32_t* source, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i alpha = _mm_srli_epi32(front, 24);
        // Four fully opaque pixels replace what is behind, as over() does when keep is 0.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), front);
            continue;
        }
        // Four fully transparent premultiplied pixels add nothing, so the destination stays as it
        // is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff)
            continue;
        // 255 - alpha in every byte of its pixel, then widened to 16 bits.
        __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), alpha);
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 8));
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        auto scale = [&](__m128i pixels, __m128i factors) {
            // The same rounded division by 255 as over(), lane by lane; 255 × 255 + 128 + 254 =
            // 65407 still fits 16 bits, so the lanes give over()'s results exactly.
            __m128i product = _mm_add_epi16(_mm_mullo_epi16(pixels, factors), half);
            return _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
        };
        __m128i low = scale(_mm_unpacklo_epi8(behind, zero), _mm_unpacklo_epi8(keep, zero));
        __m128i high = scale(_mm_unpackhi_epi8(behind, zero), _mm_unpackhi_epi8(keep, zero));
        // The saturating add caps each channel at 255, as std::min does in over().
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_adds_epu8(front, _mm_packus_epi16(low, high)));
    }
#endif
    // The pixels left over by the four-at-a-time loop, or all of them without SSE2.
    for (; i < count; ++i)
        destination[i] = over(source[i], destination[i]);
}

}

void SceneDrawList::add(const ScenePicture& picture, int x, int y, bool hides)
{
    if (!picture.isEmpty())
        m_items.push_back({ &picture, {}, x, y, hides });
}

// Adds a span to the row's hidden spans, merging it with those it touches.
void SceneDrawList::hide(Span span)
{
    if (span.from >= span.to)
        return;
    // Spans are half-open; this finds the first hidden span ending at or after span.from, so a
    // span that only touches it (to == from) is merged too.
    auto first = std::lower_bound(m_hidden.begin(), m_hidden.end(), span.from, [](const Span& hidden, int from) { return hidden.to < from; });
    auto last = first;
    // Example: with [0,5) and [10,15) hidden, hiding [5,10) merges all three into [0,15), keeping
    // m_hidden sorted with gaps between spans.
    while (last != m_hidden.end() && last->from <= span.to) {
        span.from = std::min(span.from, last->from);
        span.to = std::max(span.to, last->to);
        ++last;
    }
    // erase returns the place of the removed spans, where the merged one keeps the order.
    first = m_hidden.erase(first, last);
    m_hidden.insert(first, span);
}

// The line's runs within `within` (sensor columns) and outside the hidden spans, as pieces.
void SceneDrawList::collect(const ScenePicture::Line& line, int lineX, uint32_t* row, int windowX, Span within)
{
    for (const auto& run : line.runs) {
        // The run clipped to the window; a run lying outside gives from >= to and yields nothing.
        int from = std::max(lineX + run.start, within.from), to = std::min(lineX + run.start + run.length, within.to);
        // The first hidden span ending after from; earlier ones cannot cut this run.
        auto hidden = std::lower_bound(m_hidden.begin(), m_hidden.end(), from, [](const Span& span, int at) { return span.to <= at; });
        while (from < to) {
            int end = to;
            if (hidden != m_hidden.end() && hidden->from < to) {
                // The piece stops where the hidden span starts; if that span already covers from,
                // end equals from and nothing is added.
                end = std::max(from, hidden->from);
            }
            if (end > from)
                m_pieces.push_back({ line.pixels + (from - lineX), row + (from - windowX), end - from, run.opaque });
            if (hidden == m_hidden.end() || hidden->from >= to)
                break;
            // Resume after the hidden span.
            from = std::max(from, hidden->to);
            ++hidden;
        }
    }
}

void SceneDrawList::place(const SceneCanvas& canvas)
{
    // drawRow reads rect, so place must run for the canvas's framing before any of its rows are
    // drawn.
    for (auto& item : m_items)
        item.rect = item.picture->sensorRect(canvas.framing, item.x, item.y);
}

void SceneDrawList::drawRow(const SceneCanvas& canvas, int y)
{
    const auto& window = canvas.window;
    Span within { window.x, window.x + window.width };
    uint32_t* row = canvas.row(y);
    m_hidden.clear();
    m_pieces.clear();
    // From the nearest: each picture's pieces leave out what nearer ones hide.
    for (size_t i = m_items.size(); i-- > 0;) {
        const Item& item = m_items[i];
        if (y < item.rect.y || y >= item.rect.y + item.rect.height)
            continue;
        auto line = item.picture->line(y - item.rect.y);
        collect(line, item.rect.x, row, window.x, within);
        // Added only after the picture's own pieces are collected, so a picture never hides
        // itself, only farther ones; its longest opaque run is clipped to the window, and a clip
        // that empties it is ignored by hide.
        if (item.hides && line.cover.length > 0)
            hide({ std::max(item.rect.x + line.cover.start, within.from), std::min(item.rect.x + line.cover.start + line.cover.length, within.to) });
    }
    // Then drawn from the farthest, so soft edges blend over what is behind them.
    for (size_t p = m_pieces.size(); p-- > 0;) {
        const Piece& piece = m_pieces[p];
        // An opaque piece replaces the row's pixels, four bytes each.
        if (piece.opaque)
            std::memcpy(piece.to, piece.from, size_t(piece.count) * 4);
        else
            blend(piece.to, piece.from, piece.count);
    }
}

}
