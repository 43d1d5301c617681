/*
 * Paints each layer once per framing into a picture of its band, then draws it shifted on each
 * frame. prepare() walks from the nearest layer and cuts each farther band at the highest opaque
 * line seen so far. It widens each band by a sway margin and, for a drifting layer, by one period
 * tiled from repeats. add() moves the picture by depth × sway and by the drift wrapped into one
 * period.
 */
#include "Kit/Capture/Scene/ParallaxStack.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

void ParallaxStack::prepare(const SceneFraming& framing, const std::vector<Layer>& layers, double swayUnits)
{
    m_framing = framing;
    m_swayPixels = swayUnits * framing.unit();
    m_pictures.assign(layers.size(), {});
    int width = framing.worldWidth(), height = framing.worldHeight();
    // Nearer layers hide what is below their opaque line: walking from the nearest, the highest
    // such line so far ends every farther layer.
    double hiddenFrom = height;
    for (size_t i = layers.size(); i-- > 0;) {
        const Layer& layer = layers[i];
        int top = int(std::floor(std::clamp(framing.y(layer.top), 0.0, double(height))));
        int bottom = int(std::ceil(std::clamp(std::min(framing.y(layer.bottom), hiddenFrom), 0.0, double(height))));
        // This is updated after this layer's own bottom is taken, so its opaque line cuts only
        // farther layers.
        if (layer.opaqueFrom)
            hiddenFrom = std::min(hiddenFrom, framing.y(*layer.opaqueFrom));
        if (bottom <= top)
            continue;
        // Example: depth 0.3 with 20 sway pixels gives ceil(6) + 1 = 7 pixels on each side.
        int margin = int(std::ceil(std::fabs(layer.depth) * m_swayPixels)) + 1;
        int period = layer.period > 0 ? std::max(1, int(std::lround(layer.period * framing.unit()))) : 0;
        // A drifting layer is drawn up to one period to the right of where it lies.
        PixelRect world { -margin - period, top, width + 2 * margin + period, bottom - top };
        ScenePicture::Painter painter = layer.paint;
        if (period > 0) {
            double periodUnits = double(period) / framing.unit();
            double left = -framing.halfWidthUnits() - double(margin + period) / framing.unit();
            painter = [paint = layer.paint, periodUnits, left](cairo_t* context) {
                for (double x = std::floor(left / periodUnits) * periodUnits; x < -left; x += periodUnits) {
                    cairo_save(context);
                    cairo_translate(context, x, 0);
                    paint(context);
                    cairo_restore(context);
                }
            };
        }
        m_pictures[i] = { ScenePicture::paint(framing, world, painter), layer.depth, period };
    }
}

void ParallaxStack::add(SceneDrawList& list, size_t index, double sway, double drift) const
{
    const Placed& placed = m_pictures.at(index);
    if (placed.picture.isEmpty())
        return;
    double shift = placed.depth * sway * m_swayPixels;
    if (placed.periodPixels > 0)
        shift += std::fmod(drift * m_framing.unit(), double(placed.periodPixels)) + (drift < 0 ? placed.periodPixels : 0);
    const auto& world = placed.picture.world();
    list.add(placed.picture, world.x + int(std::lround(shift)), world.y, true);
}

}
