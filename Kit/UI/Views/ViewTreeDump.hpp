#pragma once

#include <nlohmann/json.hpp>

namespace kit {

struct Color;
class View;

// Writes a view tree as JSON for tests and the headless host: for every view its class, identifier
// (when set), frame in its superview's coordinates, hidden, alpha, tag, transform angle in degrees,
// what the view adds through View::dumpProperties (title, text, image name), and its subviews in
// order under "children". Keys come out sorted, so equal trees give equal text. A window keeps the
// views of its presented controllers, so dumping the window shows them too.
// Thread-bound to the main thread.
class ViewTreeDump {
public:
    static nlohmann::json dump(const View& view);
    // Numbers are rounded to a thousandth so that trigonometry noise does not show in the text;
    // whole numbers are written as integers.
    static nlohmann::json rounded(double value);
    // A colour as its asset name, or as [red, green, blue, alpha] rounded.
    static nlohmann::json color(const Color& color);
};

}
