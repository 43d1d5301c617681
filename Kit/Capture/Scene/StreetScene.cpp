/*
 * Builds a street scene from Cairo painters in units, with the world's centre at 0 and y pointing
 * down. prepare hands seven layers to a ParallaxStack, each with bounds, an opaque line and a
 * depth, and for the clouds a repeat. It also paints four car sprites, two sliced tree sprites and
 * a torch light. Each frame, fill adds the layers from sky to street, then the cars and trees at
 * moving offsets, and the foreground last.
 */
#include "Kit/Capture/Scene/StreetScene.hpp"

#include "Kit/Capture/Scene/CameraSway.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kit {

namespace {

using Colour = ScenePaint::Colour;
using P = ScenePaint;

constexpr double pi = std::numbers::pi;
// How far the layers are painted either way: beyond a landscape world's edge and its sway.
constexpr double reach = 1.05;
// Sideways units per unit of camera sway; fill scales it by 0.75 for cars, the street layer's
// depth, and by 0.85 for trees, between street and foreground.
constexpr double swayUnits = 0.02;

constexpr double horizon = 0.0;
constexpr double townBase = 0.245;
constexpr double roadTop = 0.258, roadBottom = 0.37;
constexpr double grassTop = 0.46;

double mountainRidge(double x)
{
    // Sines of rising frequency and falling size, so large swells carry small jags. Their sizes
    // add to 0.066, so the ridge stays between horizon - 0.111 and horizon + 0.021: below the
    // layer's top at horizon - 0.12 and above its opaque line at horizon + 0.03.
    return horizon - 0.045 + 0.035 * std::sin(3.1 * x + 0.4) + 0.02 * std::sin(7.3 * x + 1.9) + 0.008 * std::sin(17 * x + 0.3) + 0.003 * std::sin(41 * x);
}

double hillRidge(double x)
{
    // Sizes add to 0.046, so the ridge stays between horizon + 0.024 and horizon + 0.116, below
    // the hills layer's top and above its opaque line at horizon + 0.125.
    return horizon + 0.07 + 0.03 * std::sin(4.3 * x + 2.2) + 0.012 * std::sin(11.7 * x + 0.7) + 0.004 * std::sin(29 * x + 1.1);
}

// A closed shape from a ridge line down to the bottom of the world.
void ridgePath(cairo_t* context, double (*ridge)(double))
{
    // Starting and ending at y 2, far below every layer, the fill covers all below the ridge;
    // 0.004 steps give about 525 segments across.
    cairo_move_to(context, -reach, 2);
    for (double x = -reach; x <= reach; x += 0.004)
        cairo_line_to(context, x, ridge(x));
    cairo_line_to(context, reach, 2);
    cairo_close_path(context);
}

void paintSky(cairo_t* context)
{
    // Cairo pads gradients by default, so above -0.9 the sky stays the zenith colour and below
    // horizon + 0.05 the warm last stop.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, -0.9, 0, horizon + 0.05);
    P::addStop(sky, 0, StreetScene::zenith);
    P::addStop(sky, 0.45, { 95, 140, 200 });
    P::addStop(sky, 0.8, { 200, 175, 160 });
    P::addStop(sky, 1, { 240, 185, 130 });
    cairo_set_source(context, sky);
    cairo_paint(context);
    cairo_pattern_destroy(sky);
    P::glow(context, 0.3, -0.14, 0.42, { 255, 205, 140 }, 0.55);
    P::setColour(context, { 255, 246, 220 });
    cairo_arc(context, 0.3, -0.14, 0.03, 0, 2 * pi);
    cairo_fill(context);
}

// A puff of cloud: dense in the middle, its edge soft but short.
void puff(cairo_t* context, double x, double y, double radius, Colour colour, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    P::addStop(pattern, 0, colour, alpha);
    P::addStop(pattern, 0.6, colour, alpha * 0.9);
    P::addStop(pattern, 0.85, colour, alpha * 0.45);
    P::addStop(pattern, 1, colour, 0);
    cairo_set_source(context, pattern);
    cairo_arc(context, x, y, radius, 0, 2 * pi);
    cairo_fill(context);
    cairo_pattern_destroy(pattern);
}

// One repeat of the clouds, x from 0 to 2.2 units: heaped puffs, lit from the low sun at one
// side, greyer underneath.
void paintClouds(cairo_t* context)
{
    for (uint32_t cloud = 0; cloud < 5; ++cloud) {
        double x = 0.2 + 0.44 * cloud + 0.1 * P::scatter(1, cloud), y = -0.46 + 0.16 * P::scatter(2, cloud);
        double size = 0.035 + 0.04 * P::scatter(3, cloud);
        // Every grey puff, nudged down and right, goes down before any bright one, nudged up and
        // left, so the grey shades the heaps from below instead of lying over them.
        for (int pass = 0; pass < 2; ++pass) {
            for (uint32_t i = 0; i < 16; ++i) {
                // cloud * 31 + i gives each cloud's sixteen puffs their own scatter indices, since
                // 16 is under 31.
                uint32_t which = cloud * 31 + i;
                double spread = P::scatter(4, which) - 0.5;
                double px = x + spread * size * 5;
                // Heaped: higher in the middle, flat underneath.
                double py = y - size * (0.9 - 2.4 * spread * spread) * P::scatter(5, which);
                double radius = size * (0.6 + 0.6 * P::scatter(6, which)) * (1 - std::fabs(spread));
                if (pass == 0)
                    puff(context, px + radius * 0.15, py + radius * 0.3, radius, { 150, 140, 152 }, 0.6);
                else
                    puff(context, px - radius * 0.1, py - radius * 0.08, radius * 0.9, Colour { 255, 250, 244 }.mixed({ 255, 225, 190 }, P::scatter(7, which)), 0.92);
            }
        }
    }
}

void paintMountains(cairo_t* context)
{
    ridgePath(context, mountainRidge);
    cairo_pattern_t* haze = cairo_pattern_create_linear(0, horizon - 0.1, 0, horizon + 0.1);
    P::addStop(haze, 0, { 118, 118, 160 });
    P::addStop(haze, 1, { 170, 155, 170 });
    cairo_set_source(context, haze);
    cairo_fill(context);
    cairo_pattern_destroy(haze);
    // A nearer range in front, less hazy.
    cairo_move_to(context, -reach, 2);
    for (double x = -reach; x <= reach; x += 0.004)
        cairo_line_to(context, x, mountainRidge(x * 1.7 + 0.8) + 0.05);
    cairo_line_to(context, reach, 2);
    cairo_close_path(context);
    P::setColour(context, { 104, 108, 148 });
    cairo_fill(context);
}

void paintHills(cairo_t* context)
{
    ridgePath(context, hillRidge);
    cairo_pattern_t* green = cairo_pattern_create_linear(0, horizon + 0.04, 0, townBase);
    P::addStop(green, 0, { 92, 120, 62 });
    P::addStop(green, 1, { 62, 92, 45 });
    cairo_set_source(context, green);
    // fill_preserve keeps the ridge path for the clip, so the fields and woods below stay inside
    // the hills.
    cairo_fill_preserve(context);
    cairo_pattern_destroy(green);
    cairo_clip(context);
    // Fields in lighter and yellower stripes, then woods in dark clumps.
    for (uint32_t i = 0; i < 40; ++i) {
        double x = -reach + 2 * reach * P::scatter(12, i), y = horizon + 0.08 + 0.14 * P::scatter(13, i);
        Colour field = Colour { 140, 150, 70 }.mixed({ 110, 140, 60 }, P::scatter(14, i));
        P::setColour(context, field, 0.55);
        P::ellipse(context, x, y, 0.05 + 0.08 * P::scatter(15, i), 0.008 + 0.01 * P::scatter(16, i));
        cairo_fill(context);
    }
    for (uint32_t i = 0; i < 900; ++i) {
        double x = -reach + 2 * reach * P::scatter(17, i);
        // The power 1.6 draws clumps toward the crest: half lie within 0.12 × 0.5^1.6 ≈ 0.04 below
        // it.
        double y = hillRidge(x) + 0.004 + 0.12 * std::pow(P::scatter(18, i), 1.6);
        P::setColour(context, Colour { 40, 62, 34 }.mixed({ 58, 82, 40 }, P::scatter(19, i)), 0.9);
        cairo_arc(context, x, y, 0.004 + 0.006 * P::scatter(20, i), 0, 2 * pi);
        cairo_fill(context);
    }
    cairo_reset_clip(context);
}

void paintHouse(cairo_t* context, uint32_t i, double left, double width)
{
    static constexpr Colour walls[] = { { 150, 82, 62 }, { 205, 185, 152 }, { 112, 122, 142 }, { 226, 220, 208 }, { 180, 130, 90 } };
    double height = 0.05 + 0.13 * P::scatter(21, i);
    double top = townBase - height;
    Colour wall = walls[i % 5].scaled(0.85 + 0.2 * P::scatter(22, i));
    P::setColour(context, wall);
    // Reaching 0.01 below townBase, walls run into the hedge band that starts at townBase - 0.012,
    // leaving no gap at their foot.
    cairo_rectangle(context, left, top, width, height + 0.01);
    cairo_fill(context);
    // The side away from the sun in shade.
    P::setColour(context, { 0, 0, 30 }, 0.18);
    cairo_rectangle(context, left, top, width * 0.2, height + 0.01);
    cairo_fill(context);
    // About 45% get a pitched roof up to 0.05 high, the rest a flat ledge. The tallest house, 0.18
    // plus its 0.05 roof, reaches townBase - 0.23, the town layer's top.
    if (P::scatter(23, i) < 0.45) {
        P::setColour(context, Colour { 120, 50, 40 }.scaled(0.8 + 0.3 * P::scatter(24, i)));
        cairo_move_to(context, left - 0.006, top);
        cairo_line_to(context, left + width / 2, top - 0.03 - 0.02 * P::scatter(25, i));
        cairo_line_to(context, left + width + 0.006, top);
        cairo_close_path(context);
        cairo_fill(context);
    } else {
        P::setColour(context, wall.scaled(0.7));
        cairo_rectangle(context, left - 0.003, top - 0.006, width + 0.006, 0.006);
        cairo_fill(context);
    }
    // At least one window each way: a 0.1 by 0.1 wall gets 5 columns 0.02 apart and int(0.088 /
    // 0.024) = 3 rows.
    int columns = std::max(1, int(width / 0.018)), rows = std::max(1, int((height - 0.012) / 0.024));
    double across = width / columns;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // With at most 8 columns and 7 rows, row * 31 + column stays at or below 193, under
            // 977, so no two houses share a window's scatter index.
            uint32_t which = i * 977 + uint32_t(row * 31 + column);
            bool lit = P::scatter(26, which) < 0.22;
            P::setColour(context, lit ? Colour { 250, 210, 130 } : Colour { 52, 62, 82 }.mixed({ 120, 140, 170 }, P::scatter(27, which) * 0.5));
            cairo_rectangle(context, left + across * (column + 0.28), top + 0.008 + 0.024 * row, across * 0.44, 0.013);
            cairo_fill(context);
        }
    }
}

void paintTown(cairo_t* context)
{
    uint32_t i = 0;
    // Houses stand side by side from -reach, 0.06 to 0.15 wide with gaps up to 0.035, until one
    // would start at or past reach; the last may run beyond it.
    for (double left = -reach; left < reach; ++i) {
        double width = 0.06 + 0.09 * P::scatter(28, i);
        paintHouse(context, i, left, width);
        left += width + 0.035 * P::scatter(29, i);
    }
    // Hedges along the far pavement: they hide the foot of everything behind.
    P::setColour(context, { 38, 66, 34 });
    // Solid from townBase - 0.012 down, so the town layer is opaque by its line at townBase -
    // 0.005.
    cairo_rectangle(context, -reach, townBase - 0.012, 2 * reach, 2);
    cairo_fill(context);
    for (uint32_t bush = 0; bush < 500; ++bush) {
        double x = -reach + 2 * reach * P::scatter(30, bush);
        P::setColour(context, Colour { 34, 60, 30 }.mixed({ 70, 100, 50 }, P::scatter(31, bush)));
        cairo_arc(context, x, townBase - 0.012, 0.006 + 0.008 * P::scatter(32, bush), 0, 2 * pi);
        cairo_fill(context);
    }
}

void paintStreet(cairo_t* context)
{
    P::setColour(context, { 176, 170, 160 });
    cairo_rectangle(context, -reach, townBase - 0.01, 2 * reach, 2);
    cairo_fill(context);
    cairo_pattern_t* asphalt = cairo_pattern_create_linear(0, roadTop, 0, roadBottom);
    P::addStop(asphalt, 0, { 96, 94, 98 });
    P::addStop(asphalt, 1, { 70, 70, 76 });
    cairo_set_source(context, asphalt);
    cairo_rectangle(context, -reach, roadTop, 2 * reach, roadBottom - roadTop);
    cairo_fill(context);
    cairo_pattern_destroy(asphalt);
    for (uint32_t i = 0; i < 5000; ++i) {
        double x = -reach + 2 * reach * P::scatter(33, i), y = roadTop + (roadBottom - roadTop) * P::scatter(34, i);
        P::setColour(context, P::scatter(35, i) < 0.5 ? Colour { 40, 40, 44 } : Colour { 140, 138, 136 }, 0.5);
        cairo_rectangle(context, x, y, 0.0015, 0.0015);
        cairo_fill(context);
    }
    P::setColour(context, { 222, 216, 198 });
    for (double x = -reach; x < reach; x += 0.09) {
        cairo_rectangle(context, x, (roadTop + roadBottom) / 2 - 0.002, 0.05, 0.004);
        cairo_fill(context);
    }
    P::setColour(context, { 196, 190, 180 });
    cairo_rectangle(context, -reach, roadBottom, 2 * reach, 0.008);
    cairo_fill(context);
    P::setColour(context, { 160, 154, 146 });
    cairo_rectangle(context, -reach, roadBottom + 0.008, 2 * reach, 2);
    cairo_fill(context);
    P::setColour(context, { 120, 116, 110 });
    cairo_set_line_width(context, 0.0015);
    for (double x = -reach; x < reach; x += 0.05) {
        cairo_move_to(context, x, roadBottom + 0.008);
        cairo_line_to(context, x - 0.03, grassTop);
    }
    cairo_stroke(context);
}

void paintCar(cairo_t* context, Colour body, bool toTheRight)
{
    cairo_save(context);
    // Mirroring about x 0 turns the car, headlight at its front, to face left; save and restore
    // keep the flip out of later painting.
    if (!toTheRight)
        cairo_scale(context, -1, 1);
    P::setColour(context, { 0, 0, 0 }, 0.35);
    P::ellipse(context, 0, 0.026, 0.085, 0.008);
    cairo_fill(context);
    P::setColour(context, body);
    P::roundedRectangle(context, -0.08, -0.012, 0.16, 0.034, 0.01);
    cairo_fill(context);
    P::roundedRectangle(context, -0.05, -0.038, 0.085, 0.032, 0.012);
    cairo_fill(context);
    P::setColour(context, { 60, 80, 100 });
    P::roundedRectangle(context, -0.043, -0.032, 0.034, 0.022, 0.005);
    P::roundedRectangle(context, -0.004, -0.032, 0.033, 0.022, 0.005);
    cairo_fill(context);
    P::setColour(context, { 255, 240, 200 });
    cairo_rectangle(context, 0.072, -0.006, 0.008, 0.006);
    cairo_fill(context);
    for (double wheel : { -0.05, 0.05 }) {
        P::setColour(context, { 25, 25, 28 });
        cairo_arc(context, wheel, 0.022, 0.014, 0, 2 * pi);
        cairo_fill(context);
        P::setColour(context, { 150, 150, 155 });
        cairo_arc(context, wheel, 0.022, 0.006, 0, 2 * pi);
        cairo_fill(context);
    }
    cairo_restore(context);
}

void paintTree(cairo_t* context, double x, double base, uint32_t seed)
{
    P::setColour(context, { 92, 66, 46 });
    cairo_move_to(context, x - 0.014, base);
    cairo_line_to(context, x - 0.007, base - 0.25);
    cairo_line_to(context, x + 0.007, base - 0.25);
    cairo_line_to(context, x + 0.016, base);
    cairo_close_path(context);
    cairo_fill(context);
    double centreY = base - 0.33;
    for (uint32_t leaf = 0; leaf < 70; ++leaf) {
        // The square root spreads the 70 leaves evenly over the crown's disc instead of bunching
        // them at its centre.
        double angle = 2 * pi * P::scatter(seed, leaf), distance = 0.11 * std::sqrt(P::scatter(seed + 1, leaf));
        // Leaves below the centre (positive sine, y down) get up to 0.35 more of the second
        // colour, most at the crown's edge; min caps the mix at 1.
        double shade = P::scatter(seed + 2, leaf) * 0.5 + (std::sin(angle) > 0 ? 0 : 0.35) * (distance / 0.11);
        P::setColour(context, Colour { 48, 86, 38 }.mixed({ 112, 150, 60 }, std::min(1.0, shade)));
        cairo_arc(context, x + distance * std::cos(angle) * 1.1, centreY + distance * std::sin(angle), 0.03 + 0.025 * P::scatter(seed + 3, leaf), 0, 2 * pi);
        cairo_fill(context);
    }
}

void paintForeground(cairo_t* context)
{
    // A wooden fence on the verge.
    P::setColour(context, { 118, 84, 56 });
    // Posts every 0.12 from y 0.35 to 0.51; the grass painted after covers their lower part, and
    // the layer's top at 0.345 clears them.
    for (double x = -reach; x < reach; x += 0.12) {
        cairo_rectangle(context, x, 0.35, 0.016, 0.16);
        cairo_fill(context);
    }
    for (double y : { 0.38, 0.43 }) {
        P::setColour(context, { 132, 96, 64 });
        cairo_rectangle(context, -reach, y, 2 * reach, 0.012);
        cairo_fill(context);
    }
    cairo_pattern_t* grass = cairo_pattern_create_linear(0, grassTop, 0, 0.9);
    P::addStop(grass, 0, { 86, 122, 52 });
    P::addStop(grass, 1, { 40, 76, 30 });
    cairo_set_source(context, grass);
    cairo_rectangle(context, -reach, grassTop, 2 * reach, 2);
    cairo_fill(context);
    cairo_pattern_destroy(grass);
    // Blades, longer the nearer they are; a few flowers.
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    for (uint32_t i = 0; i < 6000; ++i) {
        double x = -reach + 2 * reach * P::scatter(36, i), y = grassTop - 0.01 + 0.45 * P::scatter(37, i);
        // nearness is 0 at grassTop and 1 at grassTop + 0.45, where a blade is 0.042 long and
        // 0.0035 wide; halfway it is 0.027 long and 0.0025 wide.
        double nearness = (y - grassTop) / 0.45;
        double length = 0.012 + 0.03 * nearness;
        P::setColour(context, Colour { 38, 70, 26 }.mixed({ 140, 170, 80 }, P::scatter(38, i)), 0.8);
        cairo_set_line_width(context, 0.0015 + 0.002 * nearness);
        cairo_move_to(context, x, y);
        cairo_line_to(context, x + (P::scatter(39, i) - 0.5) * length * 0.6, y - length);
        cairo_stroke(context);
    }
    static constexpr Colour flowers[] = { { 250, 240, 120 }, { 250, 250, 245 }, { 220, 70, 80 } };
    for (uint32_t i = 0; i < 160; ++i) {
        double x = -reach + 2 * reach * P::scatter(40, i), y = grassTop + 0.02 + 0.4 * P::scatter(41, i);
        P::setColour(context, flowers[i % 3]);
        cairo_arc(context, x, y, 0.003 + 0.004 * (y - grassTop) / 0.4, 0, 2 * pi);
        cairo_fill(context);
    }
}

// The torch reaches the street and the grass before it, strongest straight ahead.
void paintTorch(cairo_t* context)
{
    cairo_pattern_t* beam = cairo_pattern_create_radial(0, 0.8, 0, 0, 0.8, 1.0);
    cairo_pattern_add_color_stop_rgba(beam, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(beam, 0.5, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(beam, 1, 0, 0, 0, 0);
    cairo_pattern_t* near = cairo_pattern_create_linear(0, townBase - 0.02, 0, 0.5);
    cairo_pattern_add_color_stop_rgba(near, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(near, 1, 0, 0, 0, 1);
    cairo_set_source(context, beam);
    // Alpha is the beam's times the mask's. The beam gives 1 at (0, 0.8) and 0 one unit away; the
    // mask gives 0 above townBase - 0.02 and 1 below 0.5. At (0, 0.3) the beam gives 0.6 and the
    // mask (0.3 - 0.225) / 0.275 ≈ 0.27, so alpha is about 0.16.
    cairo_mask(context, near);
    cairo_pattern_destroy(near);
    cairo_pattern_destroy(beam);
}

// Indices into the list prepare gives the stack, in its order; fill needs sky through street to be
// contiguous and foreground to be last.
enum Layer : size_t { sky, clouds, mountains, hills, town, street, foreground };

}

void StreetScene::prepare(const SceneFraming& framing)
{
    m_halfWidth = framing.halfWidthUnits();
    // An infinite top or bottom leaves a layer open on that side; an empty opaqueFrom marks a
    // layer with no opaque part, here the clouds.
    constexpr double open = std::numeric_limits<double>::infinity();
    constexpr std::optional<double> seeThrough;
    // Each top lies above everything its painter reaches, and each opaqueFrom lies just below
    // where its solid fill spans the full width, as the ridge and house figures show; a painter
    // change must keep them so. Depth rises from 0 for the sky to 1 for the foreground, and the
    // clouds' period 2.2 matches their painter's repeat.
    m_layers.prepare(framing,
        {
            { .top = -open, .bottom = open, .opaqueFrom = -open, .depth = 0, .period = 0, .paint = paintSky },
            { .top = -0.68, .bottom = -0.12, .opaqueFrom = seeThrough, .depth = 0.04, .period = 2.2, .paint = paintClouds },
            { .top = horizon - 0.12, .bottom = open, .opaqueFrom = horizon + 0.03, .depth = 0.12, .period = 0, .paint = paintMountains },
            { .top = horizon + 0.02, .bottom = open, .opaqueFrom = horizon + 0.125, .depth = 0.3, .period = 0, .paint = paintHills },
            { .top = townBase - 0.23, .bottom = open, .opaqueFrom = townBase - 0.005, .depth = 0.55, .period = 0, .paint = paintTown },
            { .top = townBase - 0.01, .bottom = open, .opaqueFrom = townBase - 0.01, .depth = 0.75, .period = 0, .paint = paintStreet },
            { .top = 0.345, .bottom = open, .opaqueFrom = grassTop, .depth = 1, .period = 0, .paint = paintForeground },
        },
        swayUnits);
    static constexpr Colour bodies[] = { { 180, 30, 35 }, { 30, 70, 150 }, { 225, 225, 220 }, { 40, 40, 45 } };
    m_cars.clear();
    for (int i = 0; i < 4; ++i) {
        // Cars 0 and 1 drive right in the far lane at 0.17 and 0.20 units a second; cars 2 and 3
        // drive left in the near lane at 0.17 and 0.15.
        bool right = i < 2;
        double lane = right ? roadTop + 0.03 : roadBottom - 0.028;
        Car car { {}, right ? 0.17 + 0.03 * i : -0.21 + 0.02 * i, 0.9 * i };
        // The bounds centre on x 0, so the x fill passes is the car's centre; the painter moves
        // down onto its lane, which the bounds also span.
        car.sprite.prepare(framing, Rect::make(-0.1, lane - 0.045, 0.2, 0.08), [body = bodies[i], right, lane](cairo_t* context) {
            cairo_translate(context, 0, lane);
            paintCar(context, body, right);
        });
        m_cars.push_back(std::move(car));
    }
    m_trees.clear();
    // A tree uses scatter seeds seed to seed + 3, so 50 and 60 stay clear of each other and of 1
    // to 41 used elsewhere; 14 slices let it bend.
    for (auto [x, seed] : { std::pair { -0.36, 50u }, std::pair { 0.5, 60u } }) {
        SceneSprite tree;
        // Init-captures copy the structured bindings, which a lambda cannot name before C++20.
        tree.prepare(framing, Rect::make(x - 0.2, grassTop - 0.52, 0.4, 0.54), [x = x, seed = seed](cairo_t* context) { paintTree(context, x, grassTop + 0.01, seed); }, 14);
        m_trees.push_back(std::move(tree));
    }
    m_light = SceneLight::paint(framing, { 1.1, 1.2, 1.35 }, paintTorch);
}

void StreetScene::fill(SceneDrawList& list, double seconds) const
{
    double sway = CameraSway::at(seconds);
    for (size_t layer = sky; layer <= street; ++layer)
        m_layers.add(list, layer, sway, layer == clouds ? 0.012 * seconds : 0);
    // Cars come in beyond one edge and leave beyond the other.
    double way = 2 * m_halfWidth + 0.5;
    double streetSway = 0.75 * sway * swayUnits;
    for (const auto& car : m_cars) {
        double along = std::fmod(car.phase + std::fabs(car.speed) * seconds, way);
        double x = car.speed > 0 ? -m_halfWidth - 0.25 + along : m_halfWidth + 0.25 - along;
        car.sprite.add(list, x + streetSway, 0);
    }
    for (size_t i = 0; i < m_trees.size(); ++i) {
        // Two sines with periods 3.1 s and 1.3 s, shifted per tree, bend each top up to 0.017
        // units past its base.
        double gust = 0.012 * std::sin(2 * pi * seconds / 3.1 + 1.7 * i) + 0.005 * std::sin(2 * pi * seconds / 1.3 + i);
        m_trees[i].add(list, 0.85 * sway * swayUnits, 0, gust);
    }
    // Drawn last, so the fence crosses the near lane's cars and the grass covers the trees' feet.
    m_layers.add(list, foreground, sway);
}

}
