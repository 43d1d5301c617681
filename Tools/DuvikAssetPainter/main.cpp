// Draws the application's image assets (white glyphs on transparent, at @2x and @3x) into
// Resources/Images. Run by hand after changing a drawing:
//     build/Tools/DuvikAssetPainter/DuvikAssetPainter Resources/Images

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/GlyphPainter.hpp"
#include "Kit/Imaging/ImageCoder.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using kit::GlyphPainter;
using kit::Point;
using kit::Rect;

namespace {

// One image to paint. The name becomes the file stem, and the size in points is multiplied by each
// scale to give the side of the square bitmap.
struct Asset {
    const char* name;
    double size; // points, square
    std::function<void(GlyphPainter&)> draw;
};

constexpr double pi = std::numbers::pi;

// Angle 0 points along +x. With center (20,20), radius 9 and angle π/2, the point is (20,29).
Point onCircle(Point center, double radius, double angle) { return { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) }; }

// "On" states: the glyph punched out of a filled disc, so on and off differ at a glance.
std::function<void(GlyphPainter&)> onDisc(double size, std::function<void(GlyphPainter&)> glyph)
{
    // Captures size and glyph by copy, so the returned drawer outlives its arguments. The disc
    // leaves a 1-point margin: at 40 points, its radius is 19 around (20,20). Draw mode is
    // restored afterwards so later painting fills again.
    return [size, glyph](GlyphPainter& painter) {
        painter.fillCircle({ size / 2, size / 2 }, size / 2 - 1);
        painter.setMode(GlyphPainter::Mode::erase);
        glyph(painter);
        painter.setMode(GlyphPainter::Mode::draw);
    };
}

void sliders(GlyphPainter& p)
{
    // Three tracks 8 points apart at y 12, 20 and 28, from x 10 to 30; the middle knob sits at 24
    // and the others at 15.
    for (int row = 0; row < 3; ++row) {
        double y = 12 + row * 8;
        p.line({ 10, y }, { 30, y }, 2);
        double knob = row == 1 ? 24 : 15;
        p.fillCircle({ knob, y }, 3.5);
    }
}

void sun(GlyphPainter& p)
{
    p.fillCircle({ 20, 20 }, 5.5);
    // Eight rays π/4 apart run from radius 9 to 13 around a disc of radius 5.5, leaving a
    // 3.5-point gap.
    for (int ray = 0; ray < 8; ++ray) {
        double angle = ray * pi / 4;
        p.line(onCircle({ 20, 20 }, 9, angle), onCircle({ 20, 20 }, 13, angle), 2);
    }
}

void pipFrame(GlyphPainter& p)
{
    p.strokeRoundedRect(Rect::make(8, 11, 24, 18), 3, 2);
    p.fillRoundedRect(Rect::make(20, 19, 9, 7), 1.5);
}

void bolt(GlyphPainter& p)
{
    // Three segments each start where the last ended, forming one zigzag.
    p.line({ 23, 8 }, { 15, 21 }, 2.5);
    p.line({ 15, 21 }, { 25, 19 }, 2.5);
    p.line({ 25, 19 }, { 17, 32 }, 2.5);
}

// Shared by the start and stop buttons, so both 64-point images keep the same ring of radius 29.
void recordRing(GlyphPainter& p) { p.strokeCircle({ 32, 32 }, 29, 3); }

void arrowHead(GlyphPainter& p, Point tip, double direction, double length, double width)
{
    // Two strokes run back from the tip at ±45° to the reverse of the heading. For tip (30,15),
    // direction 0 and length 6, they end near (25.76, 19.24) and (25.76, 10.76).
    p.line(tip, onCircle(tip, length, direction + pi - pi / 4), width);
    p.line(tip, onCircle(tip, length, direction + pi + pi / 4), width);
}

// The other applications' icons in the settings strip: a white glyph on a square of the
// application's colour (the strip's button rounds the corners).
std::function<void(GlyphPainter&)> appIcon(double red, double green, double blue, std::function<void(GlyphPainter&)> glyph)
{
    // Captures the colour and the glyph by copy. The fill covers the whole 80-point square, then
    // the colour is set back to white before the glyph draws.
    return [=](GlyphPainter& painter) {
        painter.setColor(red, green, blue);
        painter.fillRoundedRect(Rect::make(0, 0, 80, 80), 4);
        painter.setColor(1, 1, 1);
        glyph(painter);
    };
}

// Duvik's own icon on the home screen: a picture with a smaller one in its corner.
void duvik(GlyphPainter& p)
{
    p.strokeRoundedRect(Rect::make(12, 18, 56, 44), 6, 4);
    p.fillRoundedRect(Rect::make(40, 38, 20, 16), 3);
}

void tideClock(GlyphPainter& p)
{
    // A dial centred at (40,34) with two hands, then four zigzag waves 13 points wide running from
    // x 14 to 66 between y 59 and 64.
    p.strokeCircle({ 40, 34 }, 18, 3.5);
    p.line({ 40, 34 }, { 40, 23 }, 3);
    p.line({ 40, 34 }, { 48, 38 }, 3);
    for (int wave = 0; wave < 4; ++wave) {
        double x = 14 + wave * 13;
        p.line({ x, 64 }, { x + 6.5, 59 }, 3);
        p.line({ x + 6.5, 59 }, { x + 13, 64 }, 3);
    }
}

void pocketLoom(GlyphPainter& p)
{
    // Each pass draws one vertical and one horizontal line at the same offset (22, 34, 46, 58),
    // making a 4×4 lattice across 16 to 64.
    for (int thread = 0; thread < 4; ++thread) {
        double at = 22 + thread * 12;
        p.line({ at, 16 }, { at, 64 }, 3);
        p.line({ 16, at }, { 64, at }, 3);
    }
}

void quietLens(GlyphPainter& p)
{
    p.strokeCircle({ 40, 40 }, 24, 3.5);
    p.strokeCircle({ 40, 40 }, 14, 3);
    p.fillCircle({ 40, 40 }, 5);
}

void paperKite(GlyphPainter& p)
{
    // The four edges of the diamond, then its two spars, then a three-segment tail hanging from
    // the bottom corner.
    const Point top { 40, 10 }, right { 58, 30 }, bottom { 40, 54 }, left { 22, 30 };
    p.line(top, right, 3);
    p.line(right, bottom, 3);
    p.line(bottom, left, 3);
    p.line(left, top, 3);
    p.line(top, bottom, 2);
    p.line(left, right, 2);
    p.line(bottom, { 34, 62 }, 2);
    p.line({ 34, 62 }, { 44, 68 }, 2);
    p.line({ 44, 68 }, { 38, 74 }, 2);
}

void morningScale(GlyphPainter& p)
{
    p.fillCircle({ 40, 50 }, 13);
    for (int ray = 0; ray < 5; ++ray) {
        // Five rays spread over the half-turn from π to 2π, each centred in a fifth of it: the
        // first at 1.1π and the last at 1.9π.
        double angle = pi + (ray + 0.5) * pi / 5;
        p.line(onCircle({ 40, 50 }, 18, angle), onCircle({ 40, 50 }, 25, angle), 3);
    }
    p.line({ 12, 58 }, { 68, 58 }, 3.5);
    // Ticks at x 16, 28, 40, 52 and 64 hang below the line at y 58.
    for (int tick = 0; tick < 5; ++tick)
        p.line({ 16.0 + tick * 12, 58 }, { 16.0 + tick * 12, 66 }, 2.5);
}

void nightMetronome(GlyphPainter& p)
{
    p.line({ 32, 14 }, { 48, 14 }, 3);
    p.line({ 32, 14 }, { 22, 66 }, 3);
    p.line({ 48, 14 }, { 58, 66 }, 3);
    p.line({ 22, 66 }, { 58, 66 }, 3);
    // The weight at (48,34) lies on this rod: two thirds of the way from (40,58) to (52,22).
    p.line({ 40, 58 }, { 52, 22 }, 2.5);
    p.fillCircle({ 48, 34 }, 4);
}

void glassRuler(GlyphPainter& p)
{
    p.strokeRoundedRect(Rect::make(10, 28, 60, 24), 4, 3);
    for (int tick = 0; tick < 9; ++tick) {
        // Nine ticks 5.75 apart run from x 17 to 63; odd ticks stop at y 36 and even ones at 41.
        double x = 17 + tick * 5.75;
        p.line({ x, 30 }, { x, tick % 2 ? 36.0 : 41.0 }, 2);
    }
}

void cloudLedger(GlyphPainter& p)
{
    // Three overlapping discs on a rounded bar make the cloud, with three ruled lines below it at
    // y 54, 61 and 68.
    p.fillCircle({ 30, 32 }, 10);
    p.fillCircle({ 44, 27 }, 13);
    p.fillCircle({ 55, 35 }, 8);
    p.fillRoundedRect(Rect::make(20, 33, 43, 10), 5);
    for (int line = 0; line < 3; ++line)
        p.line({ 22, 54.0 + line * 7 }, { 58, 54.0 + line * 7 }, 2.5);
}

void fernJournal(GlyphPainter& p)
{
    p.line({ 28, 68 }, { 48, 12 }, 3);
    for (int leaf = 0; leaf < 5; ++leaf) {
        // Leaves sit at fractions t of the stem from (28,68) to (48,12), at 0.15, 0.31, 0.47, 0.63
        // and 0.79, and shrink from 16 to 8 points. The first leaf starts at (31, 59.6).
        double t = 0.15 + leaf * 0.16;
        Point stem { 28 + 20 * t, 68 - 56 * t };
        double length = 16 - leaf * 2;
        p.line(stem, { stem.x - length, stem.y - length * 0.5 }, 3);
        p.line(stem, { stem.x + length, stem.y + length * 0.1 }, 3);
    }
}

void pixelLoupe(GlyphPainter& p)
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Cells where row plus column is even are filled: the four corners and the centre,
            // five of the nine.
            if ((row + column) % 2 == 0)
                p.fillRoundedRect(Rect::make(21 + column * 9, 21 + row * 9, 8, 8), 1);
        }
    }
    p.strokeCircle({ 34, 34 }, 20, 3.5);
    p.line({ 49, 49 }, { 64, 64 }, 6);
}

void echoTuner(GlyphPainter& p)
{
    const double heights[] = { 10, 22, 36, 48, 36, 22, 10 };
    // Seven bars 8 points apart, from x 16 to 64, centred on y 40 with symmetric heights; the
    // middle bar spans y 16 to 64.
    for (int bar = 0; bar < 7; ++bar) {
        double x = 16 + bar * 8;
        p.line({ x, 40 - heights[bar] / 2 }, { x, 40 + heights[bar] / 2 }, 4);
    }
}

// Every entry is written at each scale under its name, so a repeated name would write the same
// paths twice.
std::vector<Asset> assets()
{
    return {
        { "adjustOff", 40, sliders },
        { "adjustOn", 40, onDisc(40, sliders) },
        { "lightOff", 40, sun },
        { "lightOn", 40, onDisc(40, sun) },
        { "pipOff", 40, pipFrame },
        { "pipOn", 40, onDisc(40, pipFrame) },
        { "torchOff", 40, bolt },
        { "torchOn", 40, onDisc(40, bolt) },
        { "startRecord", 64, [](GlyphPainter& p) { recordRing(p); p.fillCircle({ 32, 32 }, 24); } },
        { "stopRecord", 64, [](GlyphPainter& p) { recordRing(p); p.fillRoundedRect(Rect::make(22, 22, 20, 20), 4); } },
        { "photo", 40,
            [](GlyphPainter& p) {
                p.fillRoundedRect(Rect::make(15, 8, 10, 5), 1.5);
                p.strokeRoundedRect(Rect::make(7, 12, 26, 19), 4, 2);
                p.strokeCircle({ 20, 21.5 }, 5.5, 2);
            } },
        { "pipSize", 40,
            [](GlyphPainter& p) {
                p.strokeRoundedRect(Rect::make(8, 8, 24, 24), 3, 2);
                p.line({ 14, 26 }, { 26, 14 }, 2);
                arrowHead(p, { 26, 14 }, -pi / 4, 6, 2);
                arrowHead(p, { 14, 26 }, 3 * pi / 4, 6, 2);
            } },
        { "settings", 40,
            [](GlyphPainter& p) {
                // Eight teeth from radius 10 to 13 surround a ring of radius 8, with a hub ring of
                // radius 3.
                p.strokeCircle({ 20, 20 }, 8, 3);
                for (int tooth = 0; tooth < 8; ++tooth) {
                    double angle = tooth * pi / 4;
                    p.line(onCircle({ 20, 20 }, 10, angle), onCircle({ 20, 20 }, 13, angle), 3.5);
                }
                p.strokeCircle({ 20, 20 }, 3, 2);
            } },
        { "swapCamera", 40,
            [](GlyphPainter& p) {
                // Two opposite arrows: the upper one points right with its tip at (30,15), the
                // lower one left with its tip at (10,25).
                p.line({ 10, 15 }, { 30, 15 }, 2);
                arrowHead(p, { 30, 15 }, 0, 6, 2);
                p.line({ 30, 25 }, { 10, 25 }, 2);
                arrowHead(p, { 10, 25 }, pi, 6, 2);
            } },
        { "zoom", 40,
            [](GlyphPainter& p) {
                p.strokeCircle({ 17, 17 }, 9, 2.5);
                p.line({ 23.5, 23.5 }, { 31, 31 }, 3.5);
                p.line({ 13, 17 }, { 21, 17 }, 2);
                p.line({ 17, 13 }, { 17, 21 }, 2);
            } },
        { "continueImage", 64,
            [](GlyphPainter& p) {
                p.fillCircle({ 32, 32 }, 31);
                // Erase mode cuts the arrow out of the disc, as onDisc does; the shaft stops one
                // point short of the tip at 44.
                p.setMode(GlyphPainter::Mode::erase);
                p.line({ 20, 32 }, { 43, 32 }, 4);
                arrowHead(p, { 44, 32 }, 0, 11, 4);
                p.setMode(GlyphPainter::Mode::draw);
            } },
        { "default", 60,
            [](GlyphPainter& p) {
                p.strokeRoundedRect(Rect::make(6, 10, 48, 40), 4, 2);
                p.fillCircle({ 40, 21 }, 4);
                p.line({ 11, 44 }, { 24, 28 }, 2.5);
                p.line({ 24, 28 }, { 33, 38 }, 2.5);
                p.line({ 33, 38 }, { 38, 33 }, 2.5);
                p.line({ 38, 33 }, { 49, 44 }, 2.5);
            } },
        { "AppIcon", 80, appIcon(0.13, 0.16, 0.22, duvik) },
        { "tideclock", 80, appIcon(0.10, 0.62, 0.62, tideClock) },
        { "pocketloom", 80, appIcon(0.50, 0.32, 0.78, pocketLoom) },
        { "quietlens", 80, appIcon(0.33, 0.40, 0.55, quietLens) },
        { "paperkite", 80, appIcon(0.95, 0.55, 0.20, paperKite) },
        { "morningscale", 80, appIcon(0.93, 0.70, 0.18, morningScale) },
        { "nightmetronome", 80, appIcon(0.14, 0.18, 0.40, nightMetronome) },
        { "glassruler", 80, appIcon(0.18, 0.70, 0.85, glassRuler) },
        { "cloudledger", 80, appIcon(0.35, 0.60, 0.92, cloudLedger) },
        { "fernjournal", 80, appIcon(0.25, 0.62, 0.33, fernJournal) },
        { "pixelloupe", 80, appIcon(0.82, 0.27, 0.62, pixelLoupe) },
        { "echotuner", 80, appIcon(0.86, 0.26, 0.28, echoTuner) },
    };
}

bool write(const Asset& asset, int scale, const std::filesystem::path& folder)
{
    // Side in pixels, rounded: a 40-point asset is 80 pixels at @2x and 120 at @3x, and an
    // 80-point one is 160 and 240.
    int pixels = int(std::lround(asset.size * scale));
    auto bitmap = kit::Bitmap::create(pixels, pixels);
    if (!bitmap)
        return false;
    // Drawings use point coordinates from 0 to size; the scale is handed to the painter along with
    // the bitmap.
    GlyphPainter painter(*bitmap, scale);
    asset.draw(painter);
    auto path = folder / (std::string(asset.name) + "@" + std::to_string(scale) + "x.png");
    std::string error;
    if (!kit::ImageCoder::writePNG(*bitmap, path, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Resources/Images folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // Errors go into the error code rather than being thrown, and are not checked; a failed PNG
    // write is what reports a problem.
    std::filesystem::create_directories(folder, error);
    for (const auto& asset : assets()) {
        // Every asset is written at @2x, then @3x. The first failure exits with 1 and leaves files
        // already written in place.
        for (int scale : { 2, 3 }) {
            if (!write(asset, scale, folder))
                return 1;
        }
    }
    return 0;
}
