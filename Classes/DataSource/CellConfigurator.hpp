#pragma once

#include "Classes/DataSource/CellConfiguratorType.hpp"
#include "Classes/DataSource/RowType.hpp"
#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/Views/View.hpp"

#include <any>
#include <concepts>
#include <functional>
#include <string>
#include <utility>

// Fills cells of type Cell with rows whose data is a T. Without a configure function it leaves
// the cell as it was dequeued and checks nothing; with one, a row of another data type or a cell
// of another class ends the program ("Duvik/CellConfigurator"), since the configurator was then
// registered under the wrong row or cell identifier.
//
// Thread contract: thread-bound to the main thread.
template<typename T, std::derived_from<kit::View> Cell>
class CellConfigurator : public CellConfiguratorType {
public:
    using Configure = std::function<void(const T& data, Cell& cell, const kit::IndexPath& indexPath)>;

    // configure may be empty.
    CellConfigurator(std::string rowIdentifier, std::string cellIdentifier, Configure configure)
        : m_rowIdentifier(std::move(rowIdentifier))
        , m_cellIdentifier(std::move(cellIdentifier))
        , m_configure(std::move(configure))
    {
    }

    // One identifier for both the row and the cell.
    CellConfigurator(const std::string& identifier, Configure configure)
        : CellConfigurator(identifier, identifier, std::move(configure))
    {
    }

    std::string rowIdentifier() const override { return m_rowIdentifier; }
    virtual void setRowIdentifier(std::string identifier) { m_rowIdentifier = std::move(identifier); }
    std::string cellIdentifier() const override { return m_cellIdentifier; }
    virtual void setCellIdentifier(std::string identifier) { m_cellIdentifier = std::move(identifier); }
    virtual const Configure& configure() const { return m_configure; }
    virtual void setConfigure(Configure configure) { m_configure = std::move(configure); }

    void configureRow(const RowType& row, kit::View& cell, const kit::IndexPath& indexPath) override
    {
        // A copy, so that a configure function that replaces itself runs to its end.
        const Configure fill = configure();
        if (!fill)
            return;
        const T* data = std::any_cast<T>(&row.anyData());
        Cell* typedCell = dynamic_cast<Cell*>(&cell);
        if (!data || !typedCell)
            invalidRowOrCellType(row, cell);
        fill(*data, *typedCell, indexPath);
    }

private:
    std::string m_rowIdentifier;
    std::string m_cellIdentifier;
    Configure m_configure;
};
