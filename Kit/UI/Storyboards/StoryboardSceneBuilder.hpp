#pragma once

#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Storyboards/StoryboardScene.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kit {

class Bundle;
class ViewController;

// Makes one scene of a storyboard into objects: the controller, its view tree with properties and
// gestures, the constraints, then the outlets and actions. Everything that can go wrong here is a
// programming error in the program's own storyboard or classes (an unknown class, a property the
// class does not take, an outlet or action the class does not declare or of the wrong kind, a
// required outlet left unconnected), so it ends the program with a fatal error from
// "Kit/Storyboard" naming the culprit and the scene.
// Thread-bound to the main thread; one builder per instantiation.
class StoryboardSceneBuilder {
public:
    StoryboardSceneBuilder(const std::string& storyboardName, const StoryboardScene& scene, const Bundle& bundle, const ClassRegistry& registry);

    std::shared_ptr<ViewController> build();

private:
    std::shared_ptr<View> buildView(const StoryboardViewNode& node, const class StoryboardViewDecoder& decoder);
    void buildConstraints();
    void connectOutlets(ViewController& controller, const ClassRegistry::ViewControllerClass& controllerClass);
    void connectActions(ViewController& controller, const ClassRegistry::ViewControllerClass& controllerClass);
    const StoryboardAction& declaredAction(const ClassRegistry::ViewControllerClass& controllerClass, const std::string& name) const;
    [[noreturn]] void fatal(const std::string& message) const;

    struct PendingGesture {
        std::shared_ptr<GestureRecognizer> recognizer;
        std::string action;
        std::string viewName;
    };

    const std::string& m_storyboardName;
    const StoryboardScene& m_scene;
    const Bundle& m_bundle;
    const ClassRegistry& m_registry;
    std::map<std::string, StoryboardObject> m_objects;
    std::vector<PendingGesture> m_gestures;
    std::set<std::string> m_keepsAutoresizing; // views whose node sets the flag itself
};

}
