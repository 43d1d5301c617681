#pragma once

#include "Kit/Capture/Scene/SceneCanvas.hpp"
#include "Kit/Capture/Scene/ScenePicture.hpp"

#include <vector>

namespace kit {

// One frame of a scene: its pictures, from the farthest to the nearest, each at its place, drawn
// row by row of the sensor's picture, so that a source can finish each row (light, grain) while
// it is still in the cache. On each row, what a nearer picture hides (its longest opaque run
// there, for a picture that hides) is left out of the farther ones, and the row's pieces are
// then copied or blended from the farthest.
//
// Filled and drawn on one thread; cleared for the next frame.
class SceneDrawList {
public:
    void clear() { m_items.clear(); }
    // Pictures are borrowed: they outlive the list's frame.
    void add(const ScenePicture& picture, int x, int y, bool hides);

    // Where the pictures land in this canvas; before its rows are drawn.
    void place(const SceneCanvas& canvas);
    // Row `sensorY` of the canvas's window.
    void drawRow(const SceneCanvas& canvas, int sensorY);

private:
    struct Item {
        const ScenePicture* picture;
        PixelRect rect; // in the sensor's picture; set by place()
        int x, y;
        bool hides;
    };
    struct Span {
        int from, to;
    };
    struct Piece {
        const uint32_t* from;
        uint32_t* to;
        int count;
        bool opaque;
    };

    void hide(Span span);
    void collect(const ScenePicture::Line& line, int lineX, uint32_t* row, int windowX, Span within);

    std::vector<Item> m_items;
    std::vector<Span> m_hidden; // on the row being drawn, sorted and apart
    std::vector<Piece> m_pieces;
};

}
