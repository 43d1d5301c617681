#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace kit {

class LayoutConstraint;
class View;
class ViewController;

enum class OutletRequirement { optional, required };
// For outlet declarations: outlet("titleLabel", &MyController::titleLabel, required).
inline constexpr OutletRequirement required = OutletRequirement::required;

// What an outlet of a scene points at: a view or a constraint.
struct StoryboardObject {
    std::shared_ptr<View> view;
    std::shared_ptr<LayoutConstraint> constraint;
};

// One outlet a view-controller class declares: its name, whether the storyboard must connect it,
// and how to store an object in the member. Made by outlet(); the member is a weak_ptr (the view
// tree owns the view) or a shared_ptr (a view the controller moves between containers) to a View
// class or to LayoutConstraint.
// Thread contract: a value; used on the main thread.
struct StoryboardOutlet {
    std::string name;
    OutletRequirement requirement = OutletRequirement::optional;
    // False when the object is not of the member's class.
    std::function<bool(ViewController& controller, const StoryboardObject& object)> connect;
};

namespace detail {

template<typename T>
std::shared_ptr<T> outletObject(const StoryboardObject& object)
{
    if constexpr (std::is_base_of_v<View, T>)
        return std::dynamic_pointer_cast<T>(object.view);
    else {
        static_assert(std::is_same_v<T, LayoutConstraint>, "an outlet holds a view or a layout constraint");
        return object.constraint;
    }
}

template<typename Controller, typename Pointer>
StoryboardOutlet makeOutlet(std::string name, Pointer Controller::*member, OutletRequirement requirement)
{
    using T = typename Pointer::element_type;
    return { std::move(name), requirement, [member](ViewController& controller, const StoryboardObject& object) {
                auto* typed = dynamic_cast<Controller*>(&controller);
                auto value = outletObject<T>(object);
                if (!typed || !value)
                    return false;
                typed->*member = value;
                return true;
            } };
}

}

template<typename Controller, typename T>
StoryboardOutlet outlet(std::string name, std::weak_ptr<T> Controller::*member, OutletRequirement requirement = OutletRequirement::optional)
{
    return detail::makeOutlet(std::move(name), member, requirement);
}

template<typename Controller, typename T>
StoryboardOutlet outlet(std::string name, std::shared_ptr<T> Controller::*member, OutletRequirement requirement = OutletRequirement::optional)
{
    return detail::makeOutlet(std::move(name), member, requirement);
}

}
