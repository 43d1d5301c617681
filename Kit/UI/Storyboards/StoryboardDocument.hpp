#pragma once

#include "Kit/UI/Storyboards/StoryboardScene.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A storyboard file, parsed and checked: every scene, view, constraint, outlet and action is well
// formed and every id it refers to exists. Class names are not looked up here (that is done when a
// scene is made, against a ClassRegistry), so the catalog generator can read storyboards without
// the application's classes. The format is described in docs/storyboards.md.
//
// parse() never throws and never crashes on any input: a malformed text gives nothing and the
// reason in `error`.
// Thread contract: immutable once parsed; safe to read from any thread.
class StoryboardDocument {
public:
    static constexpr int formatVersion = 1;
    static constexpr size_t maximumBytes = 4u << 20;
    static constexpr int maximumDepth = 64;

    static std::optional<StoryboardDocument> parse(std::string_view text, std::string& error);

    const std::vector<StoryboardScene>& scenes() const { return m_scenes; }
    // Nothing when the file names no initial scene.
    const StoryboardScene* initialScene() const;
    const StoryboardScene* sceneWithIdentifier(std::string_view storyboardIdentifier) const;

    // The assets the scenes use, sorted by name: image assets, the platform's symbol images and
    // colour assets (system colours and colours given as numbers are not assets).
    const std::set<std::string>& imageNames() const { return m_imageNames; }
    const std::set<std::string>& symbolNames() const { return m_symbolNames; }
    const std::set<std::string>& colorNames() const { return m_colorNames; }

private:
    friend class StoryboardParser;
    std::vector<StoryboardScene> m_scenes;
    std::string m_initialScene;
    std::set<std::string> m_imageNames;
    std::set<std::string> m_symbolNames;
    std::set<std::string> m_colorNames;
};

}
