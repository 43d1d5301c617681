#pragma once

#include "Kit/Foundation/IndexPath.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class TableView;
class TableViewCell;

// What a table shows: its sections, rows and cells. The table holds its data source weakly.
// Thread-bound to the main thread.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // A null cell is a programming error, as on the platform.
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
};

}
