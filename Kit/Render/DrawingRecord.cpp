/*
 * Keeps what one drawing of a view depended on and later tells whether drawing again would match
 * it. begin stores weak references to the view and its root, the view's display generation, the
 * area and the scale; addContents appends each drawn layer with its contents generation. isCurrent
 * compares all of these against the live objects.
 */
#include "Kit/Render/DrawingRecord.hpp"

#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/View.hpp"

namespace kit {

void DrawingRecord::begin(const View& view, const Rect& area, double scale)
{
    const View& root = view.rootView();
    m_begun = true;
    m_view = view.weak_from_this();
    m_root = root.weak_from_this();
    m_generation = view.displayGeneration();
    m_area = area;
    m_scale = scale;
    // Cleared, so a record can be begun again without reset.
    m_contents.clear();
}

void DrawingRecord::addContents(std::shared_ptr<const Layer> layer, uint64_t generation)
{
    m_contents.push_back({ std::move(layer), generation });
}

void DrawingRecord::reset()
{
    *this = DrawingRecord();
}

bool DrawingRecord::isCurrent(const View& view, const Rect& area, double scale) const
{
    auto drawn = m_view.lock();
    auto root = m_root.lock();
    // A weak reference whose object has gone locks to null, which never equals the address of a
    // live view.
    if (drawn.get() != &view || root.get() != &view.rootView() || view.displayGeneration() != m_generation || !(area == m_area) || scale != m_scale)
        return false;
    for (auto& contents : m_contents) {
        // A layer that went away took its view out of the tree, which marked it; checked anyway.
        auto layer = contents.layer.lock();
        // A layer whose contents generation is absent or differs from the recorded number makes
        // the record stale.
        if (!layer || layer->contentsGeneration() != std::optional(contents.generation))
            return false;
    }
    return true;
}

}
