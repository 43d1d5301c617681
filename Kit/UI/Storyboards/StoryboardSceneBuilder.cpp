/*
 * Turns one checked StoryboardScene into live objects: build() looks up the controller class,
 * builds the view tree depth-first, makes and activates the constraints, then makes the
 * controller, hands it the root view and wires its outlets and actions. buildView records every
 * view with an id in m_objects and every gesture in m_gestures, buildConstraints reads views from
 * m_objects and adds the constraints with ids, and connectOutlets and connectActions read both.
 * That is why the steps in build() must run in this order. Each failure goes through fatal(),
 * which is declared noreturn and adds the scene and storyboard names to the message.
 */
#include "Kit/UI/Storyboards/StoryboardSceneBuilder.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Storyboards/StoryboardViewDecoder.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/View.hpp"

namespace kit {

namespace {

// Pan and pinch are matched by name, and every other name falls through to a tap recognizer that
// requires node.taps taps.
std::shared_ptr<GestureRecognizer> makeGesture(const StoryboardGestureNode& node)
{
    if (node.className == "PanGestureRecognizer")
        return std::make_shared<PanGestureRecognizer>();
    if (node.className == "PinchGestureRecognizer")
        return std::make_shared<PinchGestureRecognizer>();
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(node.taps);
    return tap;
}

}

// Every member is a reference, so the name, scene, bundle and registry must outlive the builder.
StoryboardSceneBuilder::StoryboardSceneBuilder(const std::string& storyboardName, const StoryboardScene& scene, const Bundle& bundle, const ClassRegistry& registry)
    : m_storyboardName(storyboardName)
    , m_scene(scene)
    , m_bundle(bundle)
    , m_registry(registry)
{
}

// For example, "Unknown view class 'Foo'" becomes "Unknown view class 'Foo' (scene 's1' of
// storyboard 'Main')".
void StoryboardSceneBuilder::fatal(const std::string& message) const
{
    fatalError(message + " (scene '" + m_scene.id + "' of storyboard '" + m_storyboardName + "')", "Kit/Storyboard");
}

std::shared_ptr<ViewController> StoryboardSceneBuilder::build()
{
    // The class is looked up first, so an unknown controller class fails before any view is made.
    auto* controllerClass = m_registry.viewControllerClass(m_scene.viewControllerClass);
    if (!controllerClass)
        fatal("Unknown view controller class '" + m_scene.viewControllerClass + "'");
    StoryboardViewDecoder decoder(m_storyboardName, m_bundle);
    auto root = buildView(m_scene.view, decoder);
    buildConstraints();

    nlohmann::json noProperties = nlohmann::json::object();
    // The controller gets an empty property object because a scene holds no properties for its
    // controller.
    auto controller = controllerClass->factory(StoryboardCoder(m_scene.viewControllerClass, noProperties));
    if (!controller)
        fatal("The class '" + m_scene.viewControllerClass + "' made no view controller");
    controller->setPreparedView(root);
    connectOutlets(*controller, *controllerClass);
    connectActions(*controller, *controllerClass);
    return controller;
}

// Recursive: a node's view is made and configured before its subviews, and the subviews are added
// in file order.
std::shared_ptr<View> StoryboardSceneBuilder::buildView(const StoryboardViewNode& node, const StoryboardViewDecoder& decoder)
{
    auto* factory = m_registry.viewFactory(node.className);
    if (!factory)
        fatal("Unknown view class '" + node.className + "'");
    auto view = (*factory)(StoryboardCoder(node.className, node.properties));
    if (!view)
        fatal("The class '" + node.className + "' made no view");
    view->setFrame(node.frame);
    // The id names the view in dumps and tests unless the file gives another identifier.
    view->setIdentifier(node.id);
    // apply gives the name of the first property the view refused, or nothing when it took them
    // all.
    if (auto refused = decoder.apply(*view, node.properties))
        fatal("The view class '" + node.className + "' has no property '" + *refused + "'");
    // Used only in error messages: the id, or the class name for a view that has none.
    std::string viewName = node.id.empty() ? node.className : node.id;
    // Recognizers are attached now, but their actions are kept in m_gestures until the controller
    // exists.
    for (auto& gestureNode : node.gestures) {
        auto recognizer = makeGesture(gestureNode);
        view->addGestureRecognizer(recognizer);
        m_gestures.push_back({ recognizer, gestureNode.action, viewName });
    }
    for (auto& child : node.subviews)
        view->addSubview(buildView(child, decoder));
    // Only views with an id can be reached later by constraints, outlets and actions.
    if (!node.id.empty())
        m_objects[node.id].view = view;
    // Only the key's presence is checked, so a node that sets the flag to either true or false
    // keeps it.
    if (!node.id.empty() && node.properties.contains("translatesAutoresizingMaskIntoConstraints"))
        m_keepsAutoresizing.insert(node.id);
    return view;
}

// The ids used here were checked by the document, so m_objects.at finds each view. All constraints
// are activated together in one call at the end.
void StoryboardSceneBuilder::buildConstraints()
{
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    for (auto& node : m_scene.constraints) {
        auto first = m_objects.at(node.firstItem).view;
        std::optional<LayoutAnchor> second;
        if (node.secondItem)
            second = LayoutAnchor(m_objects.at(*node.secondItem).view, node.secondAttribute);
        auto constraint = std::make_shared<LayoutConstraint>(LayoutAnchor(first, node.firstAttribute), second, node.constant);
        constraint->setIdentifier(node.id);
        // A view placed by constraints is no longer placed by its frame, as the platform's editor
        // arranges for every constrained view, unless its node says otherwise.
        if (node.firstItem != m_scene.view.id && !m_keepsAutoresizing.count(node.firstItem))
            first->setTranslatesAutoresizingMaskIntoConstraints(false);
        // A constraint without an id cannot be the target of an outlet.
        if (!node.id.empty())
            m_objects[node.id].constraint = constraint;
        constraints.push_back(std::move(constraint));
    }
    LayoutConstraint::activate(constraints);
}

// The first pass makes sure every outlet the scene connects is declared by the class. The second
// goes through the declared outlets: an unconnected required outlet is fatal, an unconnected
// optional one is skipped, and a connected one is stored.
void StoryboardSceneBuilder::connectOutlets(ViewController& controller, const ClassRegistry::ViewControllerClass& controllerClass)
{
    for (auto& [name, id] : m_scene.outlets) {
        bool declared = false;
        for (auto& outlet : controllerClass.outlets)
            declared = declared || outlet.name == name;
        if (!declared)
            fatal("The class '" + m_scene.viewControllerClass + "' has no outlet '" + name + "'");
    }
    for (auto& outlet : controllerClass.outlets) {
        auto connection = m_scene.outlets.find(outlet.name);
        if (connection == m_scene.outlets.end()) {
            if (outlet.requirement == OutletRequirement::required)
                fatal("The required outlet '" + outlet.name + "' of '" + m_scene.viewControllerClass + "' is not connected");
            continue;
        }
        const auto& object = m_objects.at(connection->second);
        // connect fails when the controller is not of the declaring class or the object is not of
        // the member's class, for example a Label given to a weak_ptr<Button> outlet.
        if (!outlet.connect(controller, object)) {
            std::string what = object.view ? "a " + object.view->className() : std::string("a layout constraint");
            fatal("The outlet '" + outlet.name + "' of '" + m_scene.viewControllerClass + "' cannot hold '" + connection->second + "', " + what);
        }
    }
}

// Returns the first declared action with the name; fatal does not return, so no value is needed
// after the loop.
const StoryboardAction& StoryboardSceneBuilder::declaredAction(const ClassRegistry::ViewControllerClass& controllerClass, const std::string& name) const
{
    for (auto& action : controllerClass.actions) {
        if (action.name == name)
            return action;
    }
    fatal("The class '" + m_scene.viewControllerClass + "' has no action '" + name + "'");
}

void StoryboardSceneBuilder::connectActions(ViewController& controller, const ClassRegistry::ViewControllerClass& controllerClass)
{
    // Control actions are connected first, then gestures in the depth-first order buildView
    // recorded them.
    for (auto& node : m_scene.actions) {
        auto& action = declaredAction(controllerClass, node.action);
        auto control = std::dynamic_pointer_cast<Control>(m_objects.at(node.sender).view);
        if (!control)
            fatal("The action '" + node.action + "' is sent by '" + node.sender + "', which is not a control");
        // An action with no control connector, such as one that takes only gestures, fails the
        // same way as one that refuses this control or event.
        if (!action.connectControl || !action.connectControl(controller, *control, node.event))
            fatal("The action '" + node.action + "' of '" + m_scene.viewControllerClass + "' does not take '" + node.sender + "', a " + control->className());
    }
    for (auto& gesture : m_gestures) {
        auto& action = declaredAction(controllerClass, gesture.action);
        if (!action.connectGesture || !action.connectGesture(controller, *gesture.recognizer))
            fatal("The action '" + gesture.action + "' of '" + m_scene.viewControllerClass + "' does not take the " + gesture.recognizer->className() + " of '" + gesture.viewName + "'");
    }
}

}
