#include "Kit/Capture/Scene/SceneFraming.hpp"

#include <algorithm>

namespace kit {

SceneFraming::SceneFraming(int sensorWidth, int sensorHeight, int quarterTurns)
    : m_sensorWidth(sensorWidth)
    , m_sensorHeight(sensorHeight)
    , m_quarterTurns(((quarterTurns % 4) + 4) % 4)
{
}

double SceneFraming::unit() const
{
    return std::max(1, std::min(m_sensorWidth, m_sensorHeight));
}

// World (x, y) is sensor (x, y) unturned; a clockwise quarter turn puts the world's top at the
// sensor's right: (worldHeight - 1 - y, x); a half turn, (worldWidth - 1 - x, worldHeight - 1 - y);
// three quarters, (y, worldWidth - 1 - x).
PixelRect SceneFraming::sensorRect(PixelRect world) const
{
    int w = worldWidth(), h = worldHeight();
    switch (m_quarterTurns) {
    case 1:
        return { h - world.y - world.height, world.x, world.height, world.width };
    case 2:
        return { w - world.x - world.width, h - world.y - world.height, world.width, world.height };
    case 3:
        return { world.y, w - world.x - world.width, world.height, world.width };
    default:
        return world;
    }
}

cairo_matrix_t SceneFraming::pictureMatrix(PixelRect world) const
{
    // cairo maps (x, y) to (xx x + xy y + x0, yx x + yy y + y0).
    double left = world.x, top = world.y, right = world.x + world.width, bottom = world.y + world.height;
    cairo_matrix_t matrix;
    switch (m_quarterTurns) {
    case 1:
        cairo_matrix_init(&matrix, 0, 1, -1, 0, bottom, -left);
        break;
    case 2:
        cairo_matrix_init(&matrix, -1, 0, 0, -1, right, bottom);
        break;
    case 3:
        cairo_matrix_init(&matrix, 0, -1, 1, 0, -top, right);
        break;
    default:
        cairo_matrix_init(&matrix, 1, 0, 0, 1, -left, -top);
        break;
    }
    return matrix;
}

}
