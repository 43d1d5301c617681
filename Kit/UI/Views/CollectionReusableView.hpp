#pragma once

#include "Kit/UI/Views/View.hpp"

#include <string>

namespace kit {

// A view a collection view hands out again after reloadData: cells and supplementary views such
// as section headers. Thread-bound to the main thread.
class CollectionReusableView : public View {
public:
    using View::View;

    std::string className() const override { return "CollectionReusableView"; }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Set by the collection view for views it makes from a registered class.
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }

    // Called before the view is handed out again; a subclass clears its content.
    virtual void prepareForReuse() { }

private:
    std::string m_reuseIdentifier;
};

}
