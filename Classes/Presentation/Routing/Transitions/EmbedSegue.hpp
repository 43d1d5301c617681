#pragma once

#include "Kit/UI/Storyboards/StoryboardSegue.hpp"

// Embeds the destination as a child of the source, its view filling the source's container view
// (or the source's own view). A source that embeds nothing is a programming error.
class EmbedSegue : public kit::StoryboardSegue {
public:
    using kit::StoryboardSegue::StoryboardSegue;
    void perform() override;
};
