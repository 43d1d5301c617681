/*
 * Writes the JSON view-tree dump: dump walks a view and its subviews depth first, records the
 * fields every view has through rounded, then lets the view's dumpProperties add its own keys;
 * color turns a Color into JSON for the same output.
 */
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include "Kit/UI/Views/View.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace kit {

void View::dumpProperties(nlohmann::json&) const
{
}

nlohmann::json ViewTreeDump::rounded(double value)
{
    // Rounds to a thousandth, e.g. 2.0001 becomes 2.0 and is written as the integer 2, while
    // 1.23456 becomes 1.235; the 1e15 bound keeps the int64 cast in range.
    double result = std::round(value * 1000) / 1000;
    if (std::isfinite(result) && std::abs(result) < 1e15 && result == std::trunc(result))
        return static_cast<int64_t>(result); // also turns -0 into 0
    return result;
}

nlohmann::json ViewTreeDump::color(const Color& color)
{
    if (color.name)
        return *color.name;
    return { rounded(color.red), rounded(color.green), rounded(color.blue), rounded(color.alpha) };
}

nlohmann::json ViewTreeDump::dump(const View& view)
{
    nlohmann::json node = nlohmann::json::object();
    Rect frame = view.frame();
    node["class"] = view.className();
    if (!view.identifier().empty())
        node["identifier"] = view.identifier();
    node["frame"] = { rounded(frame.minX()), rounded(frame.minY()), rounded(frame.width()), rounded(frame.height()) };
    node["hidden"] = view.isHidden();
    node["alpha"] = rounded(view.alpha());
    node["tag"] = view.tag();
    // The transform's angle is stored in radians and written in degrees.
    node["angle"] = rounded(view.transform().angle() * 180 / std::numbers::pi);
    view.dumpProperties(node);
    nlohmann::json children = nlohmann::json::array();
    for (auto& child : view.subviews())
        children.push_back(dump(*child));
    node["children"] = std::move(children);
    return node;
}

}
