/*
 * Builds the cell description that goes into the fatal error raised for a configurator used on a
 * row or cell of the wrong type.
 */
#include "Classes/DataSource/CellConfiguratorType.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/CollectionReusableView.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

#include <iomanip>
#include <sstream>

std::string CellConfiguratorType::cellDescription(const kit::View& cell)
{
    std::ostringstream text;
    text << cell.className();
    // Only table cells and collection reusable views add a reuse identifier; other views give the
    // class name alone.
    if (auto tableCell = dynamic_cast<const kit::TableViewCell*>(&cell))
        text << "(reuseIdentifier: " << std::quoted(tableCell->reuseIdentifier()) << ")";
    else if (auto reusable = dynamic_cast<const kit::CollectionReusableView*>(&cell))
        text << "(reuseIdentifier: " << std::quoted(reusable->reuseIdentifier()) << ")";
    return text.str();
}

void CellConfiguratorType::invalidRowOrCellType(const RowType& row, const kit::View& cell)
{
    // Ends the program; the message names the row identifier and the described cell.
    kit::fatalError("invalid row or cell type (row: " + row.identifier() + ", cell: " + cellDescription(cell) + ")", "Duvik/CellConfigurator");
}
