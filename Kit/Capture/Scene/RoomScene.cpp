/*
 * Paints a person in a room for a front camera and picks each frame's moving parts. prepare()
 * paints everything once per framing: the wall and its furnishings as one parallax layer, the body
 * and head as sprites, three eye variants, closed eyes, three mouth shapes and the screen light.
 * fill() adds them from far to near, with the eyes and mouth at the head's offset and timing sines
 * choosing blinks, glances and speech.
 */
#include "Kit/Capture/Scene/RoomScene.hpp"

#include "Kit/Capture/Scene/CameraSway.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace kit {

namespace {

using Colour = ScenePaint::Colour;
using P = ScenePaint;

constexpr double pi = std::numbers::pi;
constexpr double reach = 1.05;
// This is the farthest the nearest parts move either way. The wall moves wallDepth of it, so 0.3 ×
// 0.025 = 0.0075 units.
constexpr double swayUnits = 0.025;
constexpr double wallDepth = 0.3;

constexpr Colour skin { 226, 178, 146 };
constexpr Colour hair { 62, 40, 30 };
constexpr double eyeY = -0.07, eyeX = 0.058;
constexpr double mouthY = 0.075;

void paintWindow(cairo_t* context)
{
    double left = 0.2, top = -0.58, width = 0.42, height = 0.6;
    // A sky gradient runs down the pane; past the 0.7 stop it keeps the last colour, by cairo's
    // default pad extend for gradients.
    cairo_pattern_t* outside = cairo_pattern_create_linear(0, top, 0, top + height);
    P::addStop(outside, 0, { 140, 188, 232 });
    P::addStop(outside, 0.7, { 205, 226, 240 });
    cairo_set_source(context, outside);
    cairo_rectangle(context, left, top, width, height);
    cairo_fill(context);
    cairo_pattern_destroy(outside);
    for (uint32_t i = 0; i < 60; ++i) {
        // Each property takes scatter with its own first argument (70 to 73 here). Dots start 62%
        // of the way down the pane, so the greenery sits low.
        double x = left + width * P::scatter(70, i), y = top + height * (0.62 + 0.3 * P::scatter(71, i));
        P::setColour(context, Colour { 60, 100, 50 }.mixed({ 120, 160, 80 }, P::scatter(72, i)));
        cairo_arc(context, x, y, 0.02 + 0.03 * P::scatter(73, i), 0, 2 * pi);
        cairo_fill(context);
    }
    P::setColour(context, { 242, 238, 230 });
    cairo_set_line_width(context, 0.022);
    cairo_rectangle(context, left, top, width, height);
    cairo_move_to(context, left + width / 2, top);
    cairo_line_to(context, left + width / 2, top + height);
    cairo_move_to(context, left, top + height * 0.45);
    cairo_line_to(context, left + width, top + height * 0.45);
    cairo_stroke(context);
    P::setColour(context, { 225, 220, 210 });
    cairo_rectangle(context, left - 0.03, top + height, width + 0.06, 0.025);
    cairo_fill(context);
    // A curtain in soft folds.
    cairo_pattern_t* folds = cairo_pattern_create_linear(0.6, 0, 0.76, 0);
    // Nine stops alternate between 1.05 on even stops and 0.72 on odd ones across the 0.16-wide
    // rectangle, giving four darker folds.
    for (int fold = 0; fold <= 8; ++fold)
        P::addStop(folds, fold / 8.0, Colour { 150, 58, 52 }.scaled(fold % 2 ? 0.72 : 1.05));
    cairo_set_source(context, folds);
    // The curtain starts 0.07 above the pane and reaches 0.43 below its bottom.
    cairo_rectangle(context, 0.6, top - 0.07, 0.16, height + 0.5);
    cairo_fill(context);
    cairo_pattern_destroy(folds);
}

void paintLamp(cairo_t* context)
{
    constexpr double x = -0.4;
    P::glow(context, x, -0.2, 0.5, { 255, 214, 150 }, 0.5);
    P::setColour(context, { 112, 78, 52 });
    cairo_rectangle(context, x - 0.22, 0.25, 0.44, 0.03);
    cairo_fill(context);
    // Both legs run from under the table top at 0.25 down to 0.98; the sideboard, painted later,
    // covers them below 0.62.
    cairo_rectangle(context, x - 0.19, 0.28, 0.025, 0.7);
    cairo_rectangle(context, x + 0.165, 0.28, 0.025, 0.7);
    cairo_fill(context);
    P::setColour(context, { 70, 70, 72 });
    cairo_rectangle(context, x - 0.007, -0.1, 0.014, 0.33);
    cairo_fill(context);
    P::ellipse(context, x, 0.24, 0.05, 0.012);
    cairo_fill(context);
    // The shade is a trapezoid 0.1 wide at -0.29, widening to 0.2 at -0.09, and lighter at its
    // top.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, -0.29, 0, -0.09);
    P::addStop(shade, 0, { 255, 236, 190 });
    P::addStop(shade, 1, { 248, 206, 140 });
    cairo_set_source(context, shade);
    cairo_move_to(context, x - 0.05, -0.29);
    cairo_line_to(context, x + 0.05, -0.29);
    cairo_line_to(context, x + 0.1, -0.09);
    cairo_line_to(context, x - 0.1, -0.09);
    cairo_close_path(context);
    cairo_fill(context);
    cairo_pattern_destroy(shade);
}

void paintRoom(cairo_t* context)
{
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, -0.9, 0, 0.9);
    P::addStop(wall, 0, RoomScene::upperWall);
    P::addStop(wall, 1, { 168, 124, 92 });
    cairo_set_source(context, wall);
    cairo_paint(context);
    cairo_pattern_destroy(wall);
    // The wall's plaster, faintly uneven.
    for (uint32_t i = 0; i < 1500; ++i) {
        // There are 1500 specks at 0.035 alpha, each dark or light as scatter(74, i) falls below
        // 0.5 or not.
        P::setColour(context, P::scatter(74, i) < 0.5 ? Colour { 150, 110, 80 } : Colour { 240, 200, 160 }, 0.035);
        cairo_arc(context, -reach + 2 * reach * P::scatter(75, i), -0.9 + 1.8 * P::scatter(76, i), 0.003 + 0.006 * P::scatter(77, i), 0, 2 * pi);
        cairo_fill(context);
    }
    // A framed picture: the sea under an evening sun.
    P::setColour(context, { 86, 58, 40 });
    cairo_rectangle(context, -0.34, -0.68, 0.25, 0.22);
    cairo_fill(context);
    P::setColour(context, { 60, 110, 150 });
    cairo_rectangle(context, -0.325, -0.665, 0.22, 0.19);
    cairo_fill(context);
    P::setColour(context, { 240, 160, 90 });
    cairo_rectangle(context, -0.325, -0.665, 0.22, 0.09);
    cairo_fill(context);
    P::setColour(context, { 250, 220, 120 });
    // The sun is centred on -0.575, where the 0.09-high sky band ends, so it straddles that line.
    cairo_arc(context, -0.2, -0.575, 0.025, 0, 2 * pi);
    cairo_fill(context);
    paintWindow(context);
    paintLamp(context);
    // A sideboard along the wall, and a plant in the corner.
    P::setColour(context, { 118, 84, 60 });
    cairo_rectangle(context, -reach, 0.62, 2 * reach, 0.5);
    cairo_fill(context);
    P::setColour(context, { 90, 62, 44 });
    cairo_rectangle(context, -reach, 0.62, 2 * reach, 0.015);
    cairo_fill(context);
    for (uint32_t leaf = 0; leaf < 24; ++leaf) {
        // For a scatter value s the angle is -π(0.1 + 0.8s); for s from 0 to 1 its sine is
        // negative, so the leaves fan above the pot's rim at 0.5.
        double angle = -pi * (0.1 + 0.8 * P::scatter(78, leaf));
        P::setColour(context, Colour { 40, 100, 50 }.mixed({ 90, 150, 70 }, P::scatter(79, leaf)));
        P::ellipse(context, 0.72 + 0.12 * std::cos(angle), 0.5 + 0.14 * std::sin(angle), 0.05, 0.018);
        cairo_fill(context);
    }
    P::setColour(context, { 170, 90, 60 });
    cairo_rectangle(context, 0.66, 0.5, 0.12, 0.12);
    cairo_fill(context);
}

void paintBody(cairo_t* context)
{
    P::setColour(context, skin.scaled(0.88));
    cairo_rectangle(context, -0.06, 0.08, 0.12, 0.24);
    cairo_fill(context);
    // A jumper: shoulders falling away from a round neck.
    cairo_move_to(context, -0.6, 1.0);
    cairo_curve_to(context, -0.56, 0.5, -0.5, 0.34, -0.28, 0.29);
    cairo_curve_to(context, -0.14, 0.26, -0.09, 0.24, -0.07, 0.23);
    cairo_curve_to(context, -0.04, 0.3, 0.04, 0.3, 0.07, 0.23);
    cairo_curve_to(context, 0.09, 0.24, 0.14, 0.26, 0.28, 0.29);
    cairo_curve_to(context, 0.5, 0.34, 0.56, 0.5, 0.6, 1.0);
    cairo_close_path(context);
    cairo_pattern_t* jumper = cairo_pattern_create_linear(-0.6, 0, 0.6, 0);
    P::addStop(jumper, 0, { 62, 98, 118 });
    P::addStop(jumper, 1, { 34, 58, 74 });
    cairo_set_source(context, jumper);
    cairo_fill_preserve(context);
    cairo_pattern_destroy(jumper);
    cairo_clip(context);
    // Knitted ribs.
    cairo_set_line_width(context, 0.003);
    // A rib is drawn every 0.012 units, 100 across. Each ends at x × 1.05 at the bottom, so the
    // ribs fan slightly outward.
    for (double x = -0.6; x < 0.6; x += 0.012) {
        P::setColour(context, { 20, 36, 48 }, 0.35);
        cairo_move_to(context, x, 0.2);
        cairo_line_to(context, x * 1.05, 1.0);
        cairo_stroke(context);
    }
    cairo_reset_clip(context);
}

void paintHead(cairo_t* context)
{
    // Hair behind: it frames the face at the top and the sides.
    P::setColour(context, hair);
    // The same ellipse later clips the hairline, so the front and back hair match.
    P::ellipse(context, 0, -0.12, 0.178, 0.175);
    cairo_fill(context);
    P::setColour(context, skin.scaled(0.92));
    for (double side : { -1.0, 1.0 }) {
        P::ellipse(context, side * 0.148, -0.04, 0.022, 0.04);
        cairo_fill(context);
    }
    cairo_pattern_t* face = cairo_pattern_create_radial(-0.03, -0.09, 0.02, 0, -0.05, 0.22);
    P::addStop(face, 0, skin.scaled(1.08));
    P::addStop(face, 1, skin.scaled(0.8));
    cairo_set_source(context, face);
    P::ellipse(context, 0, -0.05, 0.148, 0.195);
    cairo_fill(context);
    cairo_pattern_destroy(face);
    for (double side : { -1.0, 1.0 })
        P::glow(context, side * 0.085, 0.0, 0.045, { 230, 120, 110 }, 0.25);
    // The nose: a shadow down one side and under it.
    P::setColour(context, skin.scaled(0.7), 0.5);
    cairo_set_line_width(context, 0.006);
    cairo_move_to(context, 0.012, -0.06);
    cairo_curve_to(context, 0.02, -0.02, 0.025, 0.0, 0.012, 0.018);
    cairo_stroke(context);
    P::ellipse(context, 0, 0.02, 0.022, 0.006);
    cairo_fill(context);
    // The hair above a hairline that sweeps to one side over the forehead.
    cairo_save(context);
    P::ellipse(context, 0, -0.12, 0.178, 0.175);
    cairo_clip(context);
    cairo_move_to(context, -0.3, -0.4);
    cairo_line_to(context, 0.3, -0.4);
    cairo_line_to(context, 0.3, -0.08);
    cairo_line_to(context, 0.166, -0.08);
    cairo_curve_to(context, 0.12, -0.15, 0.05, -0.17, -0.03, -0.155);
    cairo_curve_to(context, -0.09, -0.13, -0.14, -0.11, -0.168, -0.06);
    cairo_line_to(context, -0.3, -0.06);
    cairo_close_path(context);
    P::setColour(context, hair);
    cairo_fill(context);
    cairo_restore(context);
    P::setColour(context, hair.scaled(0.8));
    cairo_set_line_width(context, 0.008);
    for (double side : { -1.0, 1.0 }) {
        cairo_move_to(context, side * eyeX - 0.03, eyeY - 0.035);
        cairo_curve_to(context, side * eyeX - 0.01, eyeY - 0.048, side * eyeX + 0.015, eyeY - 0.048, side * eyeX + 0.032, eyeY - 0.036);
        cairo_stroke(context);
    }
}

void eyeShape(cairo_t* context, double side)
{
    P::ellipse(context, side * eyeX, eyeY, 0.03, 0.015);
}

// Open eyes looking (gazeX, gazeY) units away from straight ahead.
void paintEyes(cairo_t* context, double gazeX, double gazeY)
{
    for (double side : { -1.0, 1.0 }) {
        P::setColour(context, { 245, 242, 236 });
        eyeShape(context, side);
        // The outline is kept so that it clips the iris, pupil and catchlight to the eye's white.
        cairo_fill_preserve(context);
        cairo_save(context);
        cairo_clip(context);
        double x = side * eyeX + gazeX, y = eyeY + gazeY;
        P::setColour(context, { 86, 112, 70 });
        cairo_arc(context, x, y, 0.012, 0, 2 * pi);
        cairo_fill(context);
        P::setColour(context, { 12, 12, 14 });
        cairo_arc(context, x, y, 0.0055, 0, 2 * pi);
        cairo_fill(context);
        P::setColour(context, { 255, 255, 255 });
        cairo_arc(context, x + 0.004, y - 0.004, 0.002, 0, 2 * pi);
        cairo_fill(context);
        cairo_restore(context);
        P::setColour(context, { 40, 26, 20 });
        cairo_set_line_width(context, 0.004);
        // Negative angles run upward in cairo's y-down space, so this arc from -0.82π to -0.18π is
        // the upper lid line, centred 0.012 below the eye.
        cairo_arc(context, side * eyeX, eyeY + 0.012, 0.034, -pi * 0.82, -pi * 0.18);
        cairo_stroke(context);
    }
}

void paintClosedEyes(cairo_t* context)
{
    for (double side : { -1.0, 1.0 }) {
        P::setColour(context, skin.scaled(0.95));
        P::ellipse(context, side * eyeX, eyeY, 0.034, 0.02);
        cairo_fill(context);
        P::setColour(context, { 40, 26, 20 });
        cairo_set_line_width(context, 0.004);
        // This arc is centred 0.02 above the eye and runs from 0.2π to 0.8π, which is its lower
        // part; the lash line dips to eyeY + 0.01.
        cairo_arc(context, side * eyeX, eyeY - 0.02, 0.03, pi * 0.2, pi * 0.8);
        cairo_stroke(context);
    }
}

void paintMouth(cairo_t* context, double open)
{
    if (open > 0) {
        P::setColour(context, { 90, 30, 34 });
        P::ellipse(context, 0, mouthY + 0.004, 0.036, 0.004 + 0.016 * open);
        cairo_fill(context);
        P::setColour(context, { 240, 236, 228 });
        // The teeth start at the dark ellipse's top, mouthY + 0.004 minus its half-height of 0.004
        // + 0.016 × open. At open 1 that is mouthY - 0.016, and the teeth are 0.006 high.
        cairo_rectangle(context, -0.02, mouthY + 0.004 - 0.004 - 0.016 * open, 0.04, 0.006 * open);
        cairo_fill(context);
    }
    P::setColour(context, { 180, 86, 84 });
    cairo_set_line_width(context, 0.008);
    cairo_move_to(context, -0.04, mouthY);
    cairo_curve_to(context, -0.015, mouthY + 0.012, 0.015, mouthY + 0.012, 0.04, mouthY);
    cairo_stroke(context);
}

// The screen lights the face and shoulders before it, and the room a little.
void paintScreenLight(cairo_t* context)
{
    // A 0.15 alpha covers everything, then a radial alpha goes from 0.85 at the origin to 0 at
    // 0.75. Over the base, the centre comes to 0.15 + 0.85 × 0.85 ≈ 0.87.
    cairo_set_source_rgba(context, 0, 0, 0, 0.15);
    cairo_paint(context);
    cairo_pattern_t* light = cairo_pattern_create_radial(0, 0.0, 0, 0, 0.0, 0.75);
    cairo_pattern_add_color_stop_rgba(light, 0, 0, 0, 0, 0.85);
    cairo_pattern_add_color_stop_rgba(light, 0.55, 0, 0, 0, 0.5);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0);
    cairo_set_source(context, light);
    cairo_paint(context);
    cairo_pattern_destroy(light);
}

}

void RoomScene::prepare(const SceneFraming& framing)
{
    constexpr double open = std::numeric_limits<double>::infinity();
    // A single layer spans every height and does not drift; as it is the only layer, its opaque
    // line cuts nothing.
    m_room.prepare(framing, { { .top = -open, .bottom = open, .opaqueFrom = -open, .depth = wallDepth, .period = 0, .paint = paintRoom } }, swayUnits);
    m_body.prepare(framing, Rect::make(-0.62, 0.06, 1.24, 0.94), paintBody);
    m_head.prepare(framing, Rect::make(-0.2, -0.31, 0.4, 0.47), paintHead);
    // Index 0 looks ahead, index 1 at -0.008 units and index 2 at +0.008; all three look 0.001
    // down.
    constexpr double gazes[] = { 0, -0.008, 0.008 };
    for (int gaze = 0; gaze < 3; ++gaze)
        m_eyes[gaze].prepare(framing, Rect::make(-0.1, eyeY - 0.03, 0.2, 0.05), [x = gazes[gaze]](cairo_t* context) { paintEyes(context, x, 0.001); });
    m_closedEyes.prepare(framing, Rect::make(-0.1, eyeY - 0.03, 0.2, 0.06), paintClosedEyes);
    for (int shape = 0; shape < 3; ++shape)
        m_mouths[shape].prepare(framing, Rect::make(-0.05, mouthY - 0.03, 0.1, 0.06), [open = shape / 2.0](cairo_t* context) { paintMouth(context, open); });
    m_light = SceneLight::paint(framing, { 0.7, 0.75, 0.85 }, paintScreenLight);
}

void RoomScene::fill(SceneDrawList& list, double seconds) const
{
    // sway lies in -1 .. 1, and near moves the sprites by the full swayUnits, as depth 1 would in
    // the wall's stack.
    double sway = CameraSway::at(seconds);
    m_room.add(list, 0, sway);
    double near = sway * swayUnits;
    // The body rises and falls 0.004 units over 4.2 s. The head adds 0.01 sideways over 5.3 s and
    // 0.005 vertically over 3.9 s.
    m_body.add(list, near, 0.004 * std::sin(2 * pi * seconds / 4.2), 0, true);
    double headX = near + 0.01 * std::sin(2 * pi * seconds / 5.3), headY = 0.005 * std::sin(2 * pi * seconds / 3.9);
    m_head.add(list, headX, headY, 0, true);
    // A blink every few seconds, for about four frames.
    bool blinking = std::fmod(seconds, 3.7) >= 3.56;
    if (blinking) {
        m_closedEyes.add(list, headX, headY);
    } else {
        // Glances aside now and then, a second or so at a time.
        double glance = std::sin(2 * pi * seconds / 6.1);
        // In each 6.1 s cycle the sine stays above 0.75 for about 1.4 s, choosing eyes 1, and
        // below -0.8 for about 1.25 s, choosing eyes 2.
        m_eyes[glance > 0.75 ? 1 : glance < -0.8 ? 2 : 0].add(list, headX, headY);
    }
    // Talking in bursts: the mouth opens with the syllables while the slow swell is up.
    double speech = std::sin(2 * pi * seconds * 2.3) * std::sin(2 * pi * seconds * 0.37);
    // The product is positive whenever both sines share a sign, so bursts come in both halves of
    // the 2.7 s swell and pause near its zeros. A value of 0.6 or more opens the mouth fully, and
    // 0.25 or more half opens it.
    int shape = speech < 0.25 ? 0 : speech < 0.6 ? 1 : 2;
    m_mouths[shape].add(list, headX, headY);
}

}
