#pragma once

#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Controls/Control.hpp"
#include "Kit/UI/Input/GestureRecognizer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace kit {

// One action a view-controller class declares: a member function taking the sender (a control or
// a gesture recognizer class). Made by action(). Connecting adds the controller as a weak target
// of the sender, so the view tree never keeps its controller alive.
// Thread contract: a value; used on the main thread.
struct StoryboardAction {
    std::string name;
    // False when the sender is not of the class the member function takes.
    std::function<bool(ViewController& controller, Control& sender, ControlEvent event)> connectControl;
    std::function<bool(ViewController& controller, GestureRecognizer& sender)> connectGesture;
};

template<typename Controller, typename Sender>
StoryboardAction action(std::string name, void (Controller::*method)(Sender&))
{
    static_assert(std::is_base_of_v<ViewController, Controller>);
    StoryboardAction result { name, {}, {} };
    if constexpr (std::is_base_of_v<Control, Sender>) {
        result.connectControl = [name, method](ViewController& controller, Control& sender, ControlEvent event) {
            auto typed = std::dynamic_pointer_cast<Controller>(controller.shared_from_this());
            if (!typed || !dynamic_cast<Sender*>(&sender))
                return false;
            sender.addTarget<Controller, Sender>(typed, method, event, name);
            return true;
        };
    } else {
        static_assert(std::is_base_of_v<GestureRecognizer, Sender>, "an action's sender is a control or a gesture recognizer");
        result.connectGesture = [name, method](ViewController& controller, GestureRecognizer& sender) {
            auto typed = std::dynamic_pointer_cast<Controller>(controller.shared_from_this());
            if (!typed || !dynamic_cast<Sender*>(&sender))
                return false;
            sender.addTarget<Controller, Sender>(typed, method, name);
            return true;
        };
    }
    return result;
}

}
