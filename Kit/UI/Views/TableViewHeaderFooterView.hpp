#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <string>

namespace kit {

class Label;

// The view a table makes for a section title it gets from its data source.
// Thread-bound to the main thread.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});

    std::string className() const override { return "TableViewHeaderFooterView"; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    std::shared_ptr<Label> textLabel();

    void layoutSubviews() override;

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<Label> m_textLabel;
    bool m_attached { false };
};

}
