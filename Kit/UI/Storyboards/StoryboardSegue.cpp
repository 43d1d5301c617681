/*
 * Stores the optional identifier and both controllers, moving each argument in by value.
 */
#include "Kit/UI/Storyboards/StoryboardSegue.hpp"

#include "Kit/UI/Controllers/ViewController.hpp"

namespace kit {

StoryboardSegue::StoryboardSegue(std::optional<std::string> identifier, std::shared_ptr<ViewController> source, std::shared_ptr<ViewController> destination)
    : m_identifier(std::move(identifier))
    , m_source(std::move(source))
    , m_destination(std::move(destination))
{
}

}
