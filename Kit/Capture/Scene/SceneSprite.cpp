/*
 * Paints a sprite as a stack of horizontal bands, each its own ScenePicture in world pixels. Each
 * frame it hands every band to a draw list at its painted place plus one shared offset, with a
 * sideways bend that grows with the square of the band's height above the base.
 */
#include "Kit/Capture/Scene/SceneSprite.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

void SceneSprite::prepare(const SceneFraming& framing, Rect bounds, const ScenePicture::Painter& painter, int slices)
{
    m_framing = framing;
    m_slices.clear();
    int left = int(std::floor(framing.x(bounds.minX()))), right = int(std::ceil(framing.x(bounds.maxX())));
    int top = int(std::floor(framing.y(bounds.minY()))), bottom = int(std::ceil(framing.y(bounds.maxY())));
    // No band may be thinner than one world pixel: bounds 3 rows tall with 14 slices asked give 3
    // bands.
    slices = std::clamp(slices, 1, std::max(1, bottom - top));
    for (int slice = 0; slice < slices; ++slice) {
        // Integer split: 10 rows in 3 slices give rows 0-3, 3-6 and 6-10, with no gap or overlap.
        int from = top + (bottom - top) * slice / slices, to = top + (bottom - top) * (slice + 1) / slices;
        m_slices.push_back(ScenePicture::paint(framing, { left, from, right - left, to - from }, painter));
    }
}

void SceneSprite::add(SceneDrawList& list, double dx, double dy, double bend, bool hides) const
{
    if (m_slices.empty())
        return;
    double unit = m_framing.unit();
    int top = m_slices.front().world().y;
    int base = m_slices.back().world().y + m_slices.back().world().height;
    int offsetY = int(std::lround(dy * unit));
    for (const auto& slice : m_slices) {
        // The slice's middle, as a share of the height above the base.
        double height = base > top ? (base - (slice.world().y + slice.world().height / 2.0)) / (base - top) : 0;
        int offsetX = int(std::lround((dx + bend * height * height) * unit));
        list.add(slice, slice.world().x + offsetX, slice.world().y + offsetY, hides);
    }
}

}
