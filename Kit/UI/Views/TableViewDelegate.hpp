#pragma once

#include "Kit/Foundation/IndexPath.hpp"

#include <memory>
#include <optional>

namespace kit {

class TableView;
class View;

// How a table looks and what happens on a selection. Every method is optional: a height that is
// not given (std::nullopt) falls back to the table's own, as when the platform's delegate does not
// implement the method. The table holds its delegate weakly. Thread-bound to the main thread.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual std::optional<double> heightForRowAt(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void didSelectRowAt(TableView&, const IndexPath&) { }
    virtual void didDeselectRowAt(TableView&, const IndexPath&) { }
};

}
