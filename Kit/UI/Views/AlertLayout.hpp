#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Views/TextStyle.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AlertController;

// Where the parts of an alert sit in its view's bounds, as the renderer draws them and as a host
// maps a click to a button. An alert is a 270-point box centred in the bounds: title and message
// centred at the top, then one 44-point row per button (two buttons side by side, the cancel one
// on the left; otherwise stacked, the cancel one last). An action sheet runs along the bottom
// above the safe area, 8 points from the edges, its buttons stacked 57 points high and its cancel
// button in a box of its own below.
//
// Thread contract: a value; made on the main thread from the controller.
class AlertLayout {
public:
    // The size text takes set in a width, for the title and message heights.
    using Measure = std::function<Size(const std::string& text, const TextStyle& style, double width)>;

    struct Text {
        std::string text;
        TextStyle style;
        Rect frame;
    };
    struct Button {
        size_t actionIndex;
        Text title;
        Rect frame;
        bool separatorAbove; // a hairline on the top edge, or on the left for the second of a pair
    };

    static AlertLayout make(const AlertController& alert, const Rect& bounds, double bottomInset, const Measure& measure);

    // The rounded boxes: the alert, or the sheet and its cancel box.
    const std::vector<Rect>& boxes() const { return m_boxes; }
    const std::vector<Text>& texts() const { return m_texts; }
    const std::vector<Button>& buttons() const { return m_buttons; }
    double cornerRadius() const { return m_cornerRadius; }
    // The index of the action whose button is under a point of the view, if any.
    std::optional<size_t> actionAt(Point point) const;

private:
    void layOutAlert(const AlertController& alert, const Rect& bounds, const Measure& measure);
    void layOutSheet(const AlertController& alert, const Rect& bounds, double bottomInset, const Measure& measure);
    double layOutTexts(const AlertController& alert, double x, double y, double width, bool sheet, const Measure& measure);

    std::vector<Rect> m_boxes;
    std::vector<Text> m_texts;
    std::vector<Button> m_buttons;
    double m_cornerRadius { 14 };
};

}
