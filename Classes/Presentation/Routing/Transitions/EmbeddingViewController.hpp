#pragma once

#include <memory>

namespace kit {
class View;
}

// A view controller that embeds children: into its container view, or its own view without one.
class EmbeddingViewController {
public:
    virtual ~EmbeddingViewController() = default;
    virtual std::shared_ptr<kit::View> containerView() const = 0;
};
