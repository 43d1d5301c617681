#pragma once

#include "Kit/UI/Storyboards/Coder.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kit {

// The Coder a storyboard hands to the classes it makes: the class name and the node's properties
// as the file gave them (already checked for their kind), so that a factory can read what it
// needs before the object exists (a button's type, say).
// Thread contract: lives for one factory call on the main thread.
class StoryboardCoder : public Coder {
public:
    StoryboardCoder(std::string className, const nlohmann::json& properties)
        : m_className(std::move(className))
        , m_properties(properties)
    {
    }

    const std::string& className() const { return m_className; }
    const nlohmann::json& properties() const { return m_properties; }
    std::optional<std::string> string(std::string_view key) const
    {
        auto found = m_properties.find(key);
        if (found == m_properties.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    }

private:
    std::string m_className;
    const nlohmann::json& m_properties;
};

}
