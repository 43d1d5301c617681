#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Controls/ControlState.hpp"
#include "Kit/UI/Views/LayoutAnchor.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kit {

// What a storyboard file says about one scene, checked for shape but not yet made into objects
// (see StoryboardDocument for the file format and Storyboard for making them).
// Value types; no thread of their own.

struct StoryboardGestureNode {
    std::string className; // TapGestureRecognizer, PanGestureRecognizer, PinchGestureRecognizer
    std::string action;
    int taps = 1;
};

struct StoryboardViewNode {
    std::string className;
    std::string id; // may be empty for views nothing refers to
    Rect frame;
    // Every other key of the node: the view's properties, values already checked for their kind.
    nlohmann::json properties = nlohmann::json::object();
    std::vector<StoryboardGestureNode> gestures;
    std::vector<StoryboardViewNode> subviews;
};

struct StoryboardConstraintNode {
    std::string id;
    std::string firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::top;
    std::optional<std::string> secondItem;
    LayoutAttribute secondAttribute = LayoutAttribute::top;
    double constant = 0;
};

struct StoryboardActionNode {
    std::string sender; // a view id
    ControlEvent event = ControlEvent::touchUpInside;
    std::string action;
};

struct StoryboardScene {
    std::string id;
    std::string viewControllerClass;
    std::string storyboardIdentifier; // empty when code cannot ask for the scene by identifier
    StoryboardViewNode view;
    std::vector<StoryboardConstraintNode> constraints;
    std::map<std::string, std::string> outlets; // outlet name → view or constraint id
    std::vector<StoryboardActionNode> actions;
};

}
