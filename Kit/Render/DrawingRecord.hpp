#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class Layer;
class View;

// What one drawing of a view showed, kept by whoever keeps the picture (a host's frame buffer), so
// that it can tell whether drawing again would change it: the view and the root of its tree, the
// tree's display generation (View::displayGeneration) read before drawing, the layers whose
// contents were drawn with their contents generations, and the area and scale drawn at. A fresh
// record shows nothing and is current for nothing.
//
// Thread contract: the main thread, like the views; the contents generations it compares are the
// layers' own thread-safe counters.
class DrawingRecord {
public:
    // Starts a record of drawing `view` into `area` (points) at `scale`; drawn contents follow.
    void begin(const View& view, const Rect& area, double scale);
    void addContents(std::shared_ptr<const Layer> layer, uint64_t generation);
    // Forgets the drawing, as when it failed or the picture was thrown away.
    void reset();

    // Nothing recorded (or reset): even when the view drawn has gone since, the picture still shows it.
    bool isEmpty() const { return !m_begun; }
    // Whether drawing `view` into `area` at `scale` now would give the picture recorded: the same
    // view in the same tree, nothing in the tree marked since, no drawn layer handed new contents.
    bool isCurrent(const View& view, const Rect& area, double scale) const;

private:
    struct Contents {
        std::weak_ptr<const Layer> layer;
        uint64_t generation = 0;
    };

    bool m_begun { false };
    std::weak_ptr<const View> m_view;
    std::weak_ptr<const View> m_root;
    uint64_t m_generation { 0 };
    Rect m_area;
    double m_scale { 0 };
    std::vector<Contents> m_contents;
};

}
