/*
 * Turns the text of a storyboard file into a StoryboardDocument. parse() refuses oversized text
 * and invalid JSON. A StoryboardParser then checks the root and each scene's view tree,
 * constraints, outlets and actions in that order, throwing ParseFailure with a located message at
 * the first problem; parse() turns that into the error string. While checking values, the parser
 * collects the colour, image and symbol names the file uses into the document. Ids are collected
 * per scene, so references reach only objects of the same scene.
 */
#include "Kit/UI/Storyboards/StoryboardDocument.hpp"

#include "Kit/UI/Storyboards/StoryboardValues.hpp"

#include <cmath>
#include <set>

namespace kit {

namespace {

using json = nlohmann::json;
using Kind = StoryboardValues::Kind;

// Thrown inside the parser only, caught by StoryboardDocument::parse.
struct ParseFailure {
    // The whole message, already prefixed with where the problem lies, such as "scene 'a': view
    // 'title': 'frame' must be [x, y, width, height]".
    std::string reason;
};

// Being noreturn lets the checks below call it where a value is expected next, with no return
// after it.
[[noreturn]] void fail(std::string reason) { throw ParseFailure { std::move(reason) }; }

// Gives nullptr when the key is absent, which lets callers tell a left-out optional key from one
// that is present with a wrong value.
const json* member(const json& object, const char* key) { return object.contains(key) ? &object.at(key) : nullptr; }

// Absent, non-string and empty values all fail with one message; for example {"id": ""} in a scene
// fails with "scene: 'id' must be a non-empty string".
std::string requireString(const json& object, const char* key, const std::string& where)
{
    auto* value = member(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        fail(where + ": '" + key + "' must be a non-empty string");
    return value->get<std::string>();
}

// Fails at the first key not in the allowed list, so a misspelt key is reported rather than
// ignored.
void onlyKeys(const json& object, std::initializer_list<std::string_view> allowed, const std::string& where)
{
    for (auto& [key, value] : object.items()) {
        bool known = false;
        for (auto name : allowed)
            known = known || key == name;
        if (!known)
            fail(where + ": unknown key '" + key + "'");
    }
}

// Integers count as numbers here and are read as doubles.
bool isFiniteNumber(const json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

}

// Walks the JSON of a storyboard file into a StoryboardDocument, failing on the first problem.
// Thread contract: one parser per call.
class StoryboardParser {
public:
    // Filled while parsing; parse() moves it out only when parseFile returns without throwing.
    StoryboardDocument document;

    void parseFile(const json& root)
    {
        if (!root.is_object())
            fail("the file is not a JSON object");
        onlyKeys(root, { "format", "initialScene", "scenes" }, "storyboard");
        auto* format = member(root, "format");
        // A float such as 1.0 fails even when its value is equal, because is_number_integer is
        // false for it.
        if (!format || !format->is_number_integer() || format->get<int64_t>() != StoryboardDocument::formatVersion)
            fail("'format' must be " + std::to_string(StoryboardDocument::formatVersion));
        auto* scenes = member(root, "scenes");
        if (!scenes || !scenes->is_array() || scenes->empty())
            fail("'scenes' must be a non-empty array");
        // Scene ids must be unique across the file. Storyboard identifiers must be too, but only
        // scenes that have one take part.
        std::set<std::string> sceneIds, identifiers;
        for (auto& scene : *scenes) {
            document.m_scenes.push_back(parseScene(scene));
            auto& parsed = document.m_scenes.back();
            if (!sceneIds.insert(parsed.id).second)
                fail("two scenes have the id '" + parsed.id + "'");
            if (!parsed.storyboardIdentifier.empty() && !identifiers.insert(parsed.storyboardIdentifier).second)
                fail("two scenes have the storyboard identifier '" + parsed.storyboardIdentifier + "'");
        }
        // Checked after every scene is parsed, so the initial scene may name a scene anywhere in
        // the array. When the key is absent, m_initialScene stays empty and initialScene() gives
        // nothing.
        if (member(root, "initialScene")) {
            document.m_initialScene = requireString(root, "initialScene", "storyboard");
            if (!sceneIds.count(document.m_initialScene))
                fail("the initial scene '" + document.m_initialScene + "' does not exist");
        }
    }

private:
    StoryboardScene parseScene(const json& node)
    {
        if (!node.is_object())
            fail("a scene is not an object");
        StoryboardScene scene;
        // The id is read before onlyKeys so that every later message, the unknown-key one
        // included, names the scene.
        scene.id = requireString(node, "id", "scene");
        std::string where = "scene '" + scene.id + "'";
        onlyKeys(node, { "id", "viewController", "storyboardIdentifier", "view", "constraints", "outlets", "actions" }, where);
        scene.viewControllerClass = requireString(node, "viewController", where);
        // Optional, but when present it must be non-empty, so an empty identifier always means the
        // scene has none.
        if (member(node, "storyboardIdentifier"))
            scene.storyboardIdentifier = requireString(node, "storyboardIdentifier", where);
        auto* view = member(node, "view");
        if (!view)
            fail(where + ": 'view' is missing");
        // Ids are scoped to one scene: both sets are cleared here. The view tree is parsed before
        // constraints, outlets and actions because those check their references against the ids it
        // collects.
        m_viewIds.clear();
        m_objectIds.clear();
        scene.view = parseView(*view, where, 1);
        parseConstraints(node, scene, where);
        parseOutlets(node, scene, where);
        parseActions(node, scene, where);
        return scene;
    }

    StoryboardViewNode parseView(const json& node, const std::string& sceneWhere, int depth)
    {
        // Checked before anything else in the node. The root is depth 1, so a tree exactly
        // maximumDepth levels deep passes and one level more fails.
        if (depth > StoryboardDocument::maximumDepth)
            fail(sceneWhere + ": views are nested too deeply");
        if (!node.is_object())
            fail(sceneWhere + ": a view is not an object");
        StoryboardViewNode view;
        view.className = requireString(node, "class", sceneWhere + ": a view");
        // Computed before the id is validated, so a message about a bad id still has a label:
        // {"class": "Label", "id": 5} is labelled "view 'Label'" and then fails because 'id' must
        // be a non-empty string.
        std::string where = sceneWhere + ": view '" + (member(node, "id") && node["id"].is_string() ? node["id"].get<std::string>() : view.className) + "'";
        if (member(node, "id")) {
            view.id = requireString(node, "id", where);
            // Fails when another view of the scene already has the id; only the ids in m_viewIds
            // may be named by anchors and action senders.
            addObjectId(view.id, sceneWhere);
            m_viewIds.insert(view.id);
        }
        // Every key other than class and id is handled here. Anything that is not frame, subviews
        // or gestures must be a known property of the right kind, and it is kept as its raw JSON.
        for (auto& [key, value] : node.items()) {
            if (key == "class" || key == "id")
                continue;
            if (key == "frame")
                view.frame = parseFrame(value, where);
            else if (key == "subviews")
                view.subviews = parseSubviews(value, sceneWhere, depth);
            else if (key == "gestures")
                view.gestures = parseGestures(value, where);
            else {
                checkProperty(key, value, where);
                view.properties[key] = value;
            }
        }
        return view;
    }

    // Each level of nesting passes depth + 1, which is what the depth limit counts.
    std::vector<StoryboardViewNode> parseSubviews(const json& value, const std::string& sceneWhere, int depth)
    {
        if (!value.is_array())
            fail(sceneWhere + ": 'subviews' must be an array");
        std::vector<StoryboardViewNode> subviews;
        for (auto& child : value)
            subviews.push_back(parseView(child, sceneWhere, depth + 1));
        return subviews;
    }

    static Rect parseFrame(const json& value, const std::string& where)
    {
        if (!value.is_array() || value.size() != 4)
            fail(where + ": 'frame' must be [x, y, width, height]");
        for (auto& number : value) {
            if (!isFiniteNumber(number))
                fail(where + ": 'frame' must hold four numbers");
        }
        // Only width and height must be non-negative while x and y may be negative: [-10, 0, 20,
        // 20] passes and [0, 0, -1, 10] fails.
        if (value[2].get<double>() < 0 || value[3].get<double>() < 0)
            fail(where + ": a frame's size cannot be negative");
        return Rect::make(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>());
    }

    static std::vector<StoryboardGestureNode> parseGestures(const json& value, const std::string& where)
    {
        if (!value.is_array())
            fail(where + ": 'gestures' must be an array");
        std::vector<StoryboardGestureNode> gestures;
        for (auto& node : value) {
            if (!node.is_object())
                fail(where + ": a gesture is not an object");
            onlyKeys(node, { "class", "action", "taps" }, where + ": gesture");
            StoryboardGestureNode gesture;
            gesture.className = requireString(node, "class", where + ": gesture");
            // Only these three recognizer classes are accepted as gestures.
            if (gesture.className != "TapGestureRecognizer" && gesture.className != "PanGestureRecognizer" && gesture.className != "PinchGestureRecognizer")
                fail(where + ": unknown gesture class '" + gesture.className + "'");
            gesture.action = requireString(node, "action", where + ": gesture");
            if (auto* taps = member(node, "taps")) {
                // Taps must be a whole number from 1 to 10, so 2.0 fails because it is not an
                // integer; when left out, the node keeps its own default.
                if (!taps->is_number_integer() || taps->get<int64_t>() < 1 || taps->get<int64_t>() > 10)
                    fail(where + ": 'taps' must be a whole number from 1 to 10");
                gesture.taps = int(taps->get<int64_t>());
            }
            gestures.push_back(std::move(gesture));
        }
        return gestures;
    }

    void checkProperty(const std::string& key, const json& value, const std::string& where)
    {
        // The property's kind comes from StoryboardValues by name, so any key it does not know
        // fails here.
        auto kind = StoryboardValues::kindOf(key);
        if (!kind)
            fail(where + ": unknown property '" + key + "'");
        std::string what = where + ": '" + key + "'";
        switch (*kind) {
        case Kind::boolean:
            if (!value.is_boolean())
                fail(what + " must be true or false");
            break;
        case Kind::number:
            if (!isFiniteNumber(value))
                fail(what + " must be a number");
            break;
        case Kind::unitNumber:
            if (!isFiniteNumber(value) || value.get<double>() < 0 || value.get<double>() > 1)
                fail(what + " must be a number from 0 to 1");
            break;
        case Kind::nonNegativeNumber:
            if (!isFiniteNumber(value) || value.get<double>() < 0)
                fail(what + " must be a number of at least 0");
            break;
        case Kind::integer:
            // Whole numbers are limited to the 32-bit range: 3000000000 fails, as does 2.5.
            if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
                fail(what + " must be a whole number");
            break;
        case Kind::nonNegativeInteger:
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > INT32_MAX)
                fail(what + " must be a whole number of at least 0");
            break;
        case Kind::string:
            if (!value.is_string())
                fail(what + " must be a string");
            break;
        case Kind::color:
            checkColor(value, what);
            break;
        case Kind::image:
            checkImage(value, what);
            break;
        case Kind::font:
            checkFont(value, what);
            break;
        case Kind::insets:
            if (!value.is_array() || value.size() != 4)
                fail(what + " must be [top, left, bottom, right]");
            for (auto& number : value) {
                if (!isFiniteNumber(number))
                    fail(what + " must hold four numbers");
            }
            break;
        case Kind::size:
            if (!value.is_array() || value.size() != 2 || !isFiniteNumber(value[0]) || !isFiniteNumber(value[1]))
                fail(what + " must be [width, height]");
            break;
        case Kind::stateStrings:
        case Kind::stateColors:
        case Kind::stateImages:
            checkStates(*kind, value, what);
            break;
        // A choice must be a string equal to one of the names StoryboardValues lists for this key;
        // a non-string fails with the same message.
        case Kind::choice: {
            bool known = false;
            if (value.is_string()) {
                for (auto choice : StoryboardValues::choices(key))
                    known = known || value.get_ref<const std::string&>() == choice;
            }
            if (!known)
                fail(what + " is not one of its names");
            break;
        }
        }
    }

    // The state map must be non-empty and each key must be a known control state. Each value is
    // checked as a title, colour or image according to the kind, so colour and image names inside
    // it are collected as well.
    void checkStates(Kind kind, const json& value, const std::string& what)
    {
        if (!value.is_object() || value.empty())
            fail(what + " must map control states to values");
        for (auto& [state, entry] : value.items()) {
            if (!StoryboardValues::controlState(state))
                fail(what + ": unknown control state '" + state + "'");
            if (kind == Kind::stateStrings && !entry.is_string())
                fail(what + ": titles must be strings");
            if (kind == Kind::stateColors)
                checkColor(entry, what);
            if (kind == Kind::stateImages)
                checkImage(entry, what);
        }
    }

    // Three forms are accepted, and only an asset name is recorded in the document's colour names.
    // Arrays hold 0–255 per channel with an optional alpha of 0–1 at index 3: [44, 181, 232] and
    // [44, 181, 232, 0.5] pass, while [44, 181, 232, 2] fails.
    void checkColor(const json& value, const std::string& what)
    {
        if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
            document.m_colorNames.insert(value.get<std::string>());
            return;
        }
        if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            for (size_t index = 0; index < value.size(); ++index) {
                double maximum = index == 3 ? 1 : 255;
                if (!isFiniteNumber(value[index]) || value[index].get<double>() < 0 || value[index].get<double>() > maximum)
                    fail(what + ": colour components are 0 to 255 and alpha 0 to 1");
            }
            return;
        }
        // The object must have exactly the one key "system", naming clear, white or black.
        if (value.is_object() && value.size() == 1 && value.contains("system") && value["system"].is_string()) {
            auto& name = value["system"].get_ref<const std::string&>();
            if (name != "clear" && name != "white" && name != "black")
                fail(what + ": unknown system colour '" + name + "'");
            return;
        }
        fail(what + " must be a colour asset name, [red, green, blue(, alpha)] or { \"system\": name }");
    }

    // A string is recorded as an image asset name and {"system": name} as a symbol name; both must
    // be non-empty.
    void checkImage(const json& value, const std::string& what)
    {
        if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
            document.m_imageNames.insert(value.get<std::string>());
            return;
        }
        if (value.is_object() && value.size() == 1 && value.contains("system") && value["system"].is_string() && !value["system"].get_ref<const std::string&>().empty()) {
            document.m_symbolNames.insert(value["system"].get<std::string>());
            return;
        }
        fail(what + " must be an image asset name or { \"system\": name }");
    }

    static void checkFont(const json& value, const std::string& what)
    {
        if (!value.is_object())
            fail(what + " must be { \"size\": points, \"weight\": name }");
        onlyKeys(value, { "size", "weight" }, what);
        auto* size = member(value, "size");
        // The size must be above 0 and at most 1000 points. The weight is optional but, when
        // given, must be a name StoryboardValues knows.
        if (!size || !isFiniteNumber(*size) || size->get<double>() <= 0 || size->get<double>() > 1000)
            fail(what + ": 'size' must be a number above 0");
        if (auto* weight = member(value, "weight"); weight && (!weight->is_string() || !StoryboardValues::fontWeight(weight->get<std::string>())))
            fail(what + ": unknown font weight");
    }

    // Constraints are optional. An id given to one joins the scene's object ids, so it may not
    // repeat a view id and an outlet may name it.
    void parseConstraints(const json& node, StoryboardScene& scene, const std::string& where)
    {
        auto* constraints = member(node, "constraints");
        if (!constraints)
            return;
        if (!constraints->is_array())
            fail(where + ": 'constraints' must be an array");
        for (auto& entry : *constraints) {
            if (!entry.is_object())
                fail(where + ": a constraint is not an object");
            onlyKeys(entry, { "id", "first", "second", "constant" }, where + ": constraint");
            StoryboardConstraintNode constraint;
            if (member(entry, "id")) {
                constraint.id = requireString(entry, "id", where + ": constraint");
                addObjectId(constraint.id, where);
            }
            // The label uses the constraint's id, or else its first anchor text; reading first
            // here fails early when it is missing.
            std::string what = where + ": constraint '" + (constraint.id.empty() ? requireString(entry, "first", where + ": constraint") : constraint.id) + "'";
            std::tie(constraint.firstItem, constraint.firstAttribute) = parseAnchor(requireString(entry, "first", what), what);
            if (member(entry, "second")) {
                auto [item, attribute] = parseAnchor(requireString(entry, "second", what), what);
                // With a second anchor, both anchors must lie on the same axis; without one, only
                // an attribute StoryboardValues counts as a dimension may equal the constant
                // alone.
                if (!StoryboardValues::sameAxis(constraint.firstAttribute, attribute))
                    fail(what + ": its anchors lie on different axes");
                constraint.secondItem = item;
                constraint.secondAttribute = attribute;
            } else if (!StoryboardValues::isDimension(constraint.firstAttribute)) {
                fail(what + ": only a width or height may equal a constant alone");
            }
            // Optional; when left out, the node keeps its own default constant.
            if (auto* constant = member(entry, "constant")) {
                if (!isFiniteNumber(*constant))
                    fail(what + ": 'constant' must be a number");
                constraint.constant = constant->get<double>();
            }
            scene.constraints.push_back(std::move(constraint));
        }
    }

    std::pair<std::string, LayoutAttribute> parseAnchor(const std::string& text, const std::string& what)
    {
        // Splitting at the last dot lets view ids contain dots: "header.title.width" gives item
        // "header.title" and attribute "width". "width" with no dot, or ".width" with an empty
        // item, fails.
        auto dot = text.rfind('.');
        std::string item = dot == std::string::npos ? std::string() : text.substr(0, dot);
        auto attribute = dot == std::string::npos ? std::nullopt : StoryboardValues::layoutAttribute(std::string_view(text).substr(dot + 1));
        if (item.empty() || !attribute)
            fail(what + ": '" + text + "' is not 'viewId.attribute'");
        // The item must be a view of this scene; a constraint id does not count.
        if (!m_viewIds.count(item))
            fail(what + ": no view has the id '" + item + "'");
        return { item, *attribute };
    }

    void parseOutlets(const json& node, StoryboardScene& scene, const std::string& where)
    {
        auto* outlets = member(node, "outlets");
        if (!outlets)
            return;
        if (!outlets->is_object())
            fail(where + ": 'outlets' must map outlet names to ids");
        for (auto& [name, id] : outlets->items()) {
            // Each outlet maps a non-empty name to the id of a view or constraint of this scene,
            // checked against m_objectIds, which by now holds both.
            if (name.empty() || !id.is_string() || !m_objectIds.count(id.get<std::string>()))
                fail(where + ": outlet '" + name + "' does not name a view or constraint of the scene");
            scene.outlets[name] = id.get<std::string>();
        }
    }

    void parseActions(const json& node, StoryboardScene& scene, const std::string& where)
    {
        auto* actions = member(node, "actions");
        if (!actions)
            return;
        if (!actions->is_array())
            fail(where + ": 'actions' must be an array");
        for (auto& entry : *actions) {
            if (!entry.is_object())
                fail(where + ": an action is not an object");
            onlyKeys(entry, { "sender", "event", "action" }, where + ": action");
            StoryboardActionNode action;
            action.sender = requireString(entry, "sender", where + ": action");
            action.action = requireString(entry, "action", where + ": action");
            // The sender must be a view of the scene, and the event must be a name
            // StoryboardValues knows.
            if (!m_viewIds.count(action.sender))
                fail(where + ": action '" + action.action + "' is sent by '" + action.sender + "', which is no view of the scene");
            auto event = StoryboardValues::controlEvent(requireString(entry, "event", where + ": action"));
            if (!event)
                fail(where + ": action '" + action.action + "' has an unknown event");
            action.event = *event;
            scene.actions.push_back(std::move(action));
        }
    }

    void addObjectId(const std::string& id, const std::string& where)
    {
        // insert reports false for an id already present, which marks the duplicate.
        if (!m_objectIds.insert(id).second)
            fail(where + ": two objects have the id '" + id + "'");
    }

    std::set<std::string> m_viewIds; // of the scene being parsed
    std::set<std::string> m_objectIds; // views and constraints
};

std::optional<StoryboardDocument> StoryboardDocument::parse(std::string_view text, std::string& error)
{
    // Checked before parsing, so oversized text is never parsed.
    if (text.size() > maximumBytes) {
        error = "the file is larger than " + std::to_string(maximumBytes) + " bytes";
        return std::nullopt;
    }
    try {
        // No exceptions from the parse itself: malformed JSON is a discarded value.
        json root = json::parse(text, nullptr, false);
        if (root.is_discarded()) {
            error = "the file is not valid JSON";
            return std::nullopt;
        }
        StoryboardParser parser;
        parser.parseFile(root);
        return std::move(parser.document);
    } catch (const ParseFailure& failure) {
        error = failure.reason;
    } catch (const json::exception& exception) {
        error = exception.what();
    }
    return std::nullopt;
}

const StoryboardScene* StoryboardDocument::initialScene() const
{
    for (auto& scene : m_scenes) {
        // An empty m_initialScene never matches, so a file without initialScene gives nothing.
        if (!m_initialScene.empty() && scene.id == m_initialScene)
            return &scene;
    }
    return nullptr;
}

const StoryboardScene* StoryboardDocument::sceneWithIdentifier(std::string_view storyboardIdentifier) const
{
    for (auto& scene : m_scenes) {
        // Scenes without a storyboard identifier never match, so asking for "" gives nothing.
        if (!scene.storyboardIdentifier.empty() && scene.storyboardIdentifier == storyboardIdentifier)
            return &scene;
    }
    return nullptr;
}

}
