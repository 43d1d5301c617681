/*
 * Checks CellConfigurator<Data, Cell>, which binds a row identifier and a cell reuse identifier to
 * a typed configure function. configureRow receives a type-erased row and a plain view, checks
 * that both have the configurator's types, and then calls the function with the row's data, the
 * cell and the index path. With no configure function it does nothing and checks nothing. A row or
 * cell of the wrong type ends the program with a message that names the row identifier and
 * describes the cell.
 */
#include "Classes/DataSource/CellConfigurator.hpp"
#include "Kit/UI/Views/CollectionViewCell.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kit::IndexPath;

namespace {

using TextConfigurator = CellConfigurator<std::string, kit::TableViewCell>;

// A configure function that only copies the row's text into the cell's label.
TextConfigurator::Configure setText()
{
    return [](const std::string& text, kit::TableViewCell& cell, const IndexPath&) { cell.textLabel()->setText(text); };
}

}

TEST(CellConfigurator, FillsAMatchingCellWithTheTypedData)
{
    IndexPath seen;
    TextConfigurator configurator("name", "nameCell", [&](const std::string& text, kit::TableViewCell& cell, const IndexPath& indexPath) {
        cell.textLabel()->setText(text);
        seen = indexPath;
    });
    auto cell = std::make_shared<kit::TableViewCell>();
    // The index path is passed to the configure function unchanged.
    configurator.configureRow(Row<std::string>("name", "Ada"), *cell, IndexPath(3, 1));
    EXPECT_EQ(cell->textLabel()->text(), "Ada");
    EXPECT_EQ(seen, IndexPath(3, 1));

    // Built from a row identifier and nullptr alone, the configurator uses the row identifier as
    // its cell identifier too.
    TextConfigurator shared("name", nullptr);
    EXPECT_EQ(shared.rowIdentifier(), "name");
    EXPECT_EQ(shared.cellIdentifier(), "name");
}

// No configure function, no type check: the cell stays as dequeued whatever the row holds.
TEST(CellConfigurator, WithoutConfigureLeavesAnyCellAlone)
{
    TextConfigurator configurator("name", "nameCell", nullptr);
    auto cell = std::make_shared<kit::CollectionViewCell>();
    // Both the row's type (int) and the cell's class differ from the configurator's, and yet
    // nothing fails.
    configurator.configureRow(Row<int>("name", 7), *cell, IndexPath(0, 0));
    EXPECT_FALSE(cell->isHidden());
    EXPECT_TRUE(cell->subviews().empty());
}

TEST(CellConfiguratorDeathTest, RowOrCellOfAnotherTypeEndsTheProgram)
{
    TextConfigurator configurator("name", "nameCell", setText());
    auto tableCell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::defaultStyle, "nameCell");
    // A mismatched row type alone is fatal, even with a TableViewCell. The parentheses are escaped
    // because EXPECT_DEATH reads the message as a regular expression.
    EXPECT_DEATH(configurator.configureRow(Row<int>("age", 7), *tableCell, IndexPath(0, 0)),
        "Duvik/CellConfigurator: Fatal error: invalid row or cell type \\(row: age, cell: TableViewCell\\(reuseIdentifier: \"nameCell\"\\)\\)");

    auto collectionCell = std::make_shared<kit::CollectionViewCell>();
    collectionCell->setReuseIdentifier("item");
    // A mismatched cell class alone is fatal too; the description includes the cell's reuse
    // identifier.
    EXPECT_DEATH(configurator.configureRow(Row<std::string>("name", "Ada"), *collectionCell, IndexPath(0, 0)),
        "invalid row or cell type \\(row: name, cell: CollectionViewCell\\(reuseIdentifier: \"item\"\\)\\)");

    auto plain = std::make_shared<kit::View>();
    // A plain View has no reuse identifier, so only its class name is printed.
    EXPECT_DEATH(configurator.configureRow(Row<std::string>("name", "Ada"), *plain, IndexPath(0, 0)),
        "invalid row or cell type \\(row: name, cell: View\\)");
}
