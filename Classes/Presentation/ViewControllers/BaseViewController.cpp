/*
 * Both constructors drop their arguments and default-construct the Kit base.
 */
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"

BaseViewController::BaseViewController(std::optional<std::string>, const kit::Bundle*)
{
}

BaseViewController::BaseViewController(const kit::Coder&)
{
}
