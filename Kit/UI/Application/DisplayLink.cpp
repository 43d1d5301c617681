#include "Kit/UI/Application/DisplayLink.hpp"

#include <vector>

namespace kit {

namespace {

// The main screen's links, in the order they were added. Main thread only.
std::vector<std::weak_ptr<DisplayLink>>& addedLinks()
{
    static std::vector<std::weak_ptr<DisplayLink>> links;
    return links;
}

}

DisplayLink::DisplayLink(Callback callback)
    : m_callback(std::move(callback))
{
}

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback)
{
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

void DisplayLink::add()
{
    if (m_added || !m_valid)
        return;
    m_added = true;
    m_timestamp = Clock::current()->now();
    addedLinks().push_back(weak_from_this());
}

void DisplayLink::invalidate()
{
    m_valid = false;
}

void DisplayLink::screenDidShowFrame(Clock::TimePoint when)
{
    auto& links = addedLinks();
    std::erase_if(links, [](const std::weak_ptr<DisplayLink>& weak) {
        auto link = weak.lock();
        return !link || !link->m_valid;
    });
    // A callback may add links (they start with the next frame) or invalidate any of them.
    auto calling = links;
    for (auto& weak : calling) {
        auto link = weak.lock();
        if (!link || !link->m_valid)
            continue;
        link->m_timestamp = when;
        if (link->m_callback)
            link->m_callback(*link);
    }
}

}
