/*
 * Looks up view and view-controller classes by name in two maps; shared() builds one registry on
 * its first call, fills it with Kit's classes and never frees it.
 */
#include "Kit/UI/Storyboards/ClassRegistry.hpp"

namespace kit {

ClassRegistry& ClassRegistry::shared()
{
    // The function-local static runs this lambda only once, so Kit's classes are registered before
    // shared() first returns.
    static ClassRegistry* registry = [] {
        // Never destroyed: storyboards may still be open while static objects are torn down.
        auto* made = new ClassRegistry;
        made->registerKitClasses();
        return made;
    }();
    return *registry;
}

void ClassRegistry::registerView(std::string name, ViewFactory factory)
{
    // Assigning through operator[] replaces any factory already registered under the name.
    m_views[std::move(name)] = std::move(factory);
}

void ClassRegistry::registerViewController(std::string name, ViewControllerClass controllerClass)
{
    m_controllers[std::move(name)] = std::move(controllerClass);
}

const ClassRegistry::ViewFactory* ClassRegistry::viewFactory(std::string_view name) const
{
    auto found = m_views.find(name);
    return found == m_views.end() ? nullptr : &found->second;
}

const ClassRegistry::ViewControllerClass* ClassRegistry::viewControllerClass(std::string_view name) const
{
    auto found = m_controllers.find(name);
    return found == m_controllers.end() ? nullptr : &found->second;
}

}
