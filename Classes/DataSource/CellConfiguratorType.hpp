#pragma once

#include "Classes/DataSource/RowType.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <string>

namespace kit {
class View;
}

// Binds a row identifier to the reuse identifier of a cell and to a fill function. The table and
// collection adapters keep configurators by row identifier (shared: a screen may keep a reference
// and change it) and call configureRow with each row they show. Changing rowIdentifier after
// registration does not move a configurator to another key.
//
// Thread contract: thread-bound to the main thread, like the cells it fills.
class CellConfiguratorType {
public:
    virtual ~CellConfiguratorType() = default;

    virtual std::string rowIdentifier() const = 0;
    virtual std::string cellIdentifier() const = 0;
    virtual void configureRow(const RowType& row, kit::View& cell, const kit::IndexPath& indexPath) = 0;

protected:
    // "TableViewCell(reuseIdentifier: \"name\")": the class name, and the reuse identifier for the
    // views that have one.
    static std::string cellDescription(const kit::View& cell);
    // A configurator registered for rows or cells of another type: a programming error.
    [[noreturn]] static void invalidRowOrCellType(const RowType& row, const kit::View& cell);
};
