/*
 * Both constructors drop their arguments; the Kit tab bar base is default-constructed.
 */
#include "Classes/Presentation/ViewControllers/BaseTabBarViewController.hpp"

BaseTabBarViewController::BaseTabBarViewController(std::optional<std::string>, const kit::Bundle*)
{
}

BaseTabBarViewController::BaseTabBarViewController(const kit::Coder&)
{
}
