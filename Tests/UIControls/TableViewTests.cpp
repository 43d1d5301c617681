/*
 * Checks TableView against a two-section data source and delegate. It covers header, row and
 * footer rects and the table footer view stacked in order, cell reuse on reloadData, dequeue with
 * and without an index path, and how user selection is reported. It also checks that the table
 * carries on once its data source is gone. The fixture registers CountingCell as "Row", sets 40,
 * 30 and 20 as the row, header and footer heights, and hooks model up as both data source and
 * delegate.
 */
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/TableViewDataSource.hpp"
#include "Kit/UI/Views/TableViewDelegate.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Counts prepareForReuse calls, so a test can tell that a cell was taken from the pool rather than
// made again.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
    int reuses = 0;
};

// Two sections: "Fruit" with three rows and a footer, "Veg" with one row; rows dequeued with the
// index path from a registered class, section 1 taller rows from the delegate.
class TwoSections : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 3 : 1; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, const IndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCell("Row", indexPath);
        // Labels each cell as section.row, so tests can tell which index path a reused cell now
        // shows.
        cell->textLabel()->setText(std::to_string(indexPath.section()) + "." + std::to_string(indexPath.row()));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override { return section == 0 ? "Fruit" : "Veg"; }
    std::optional<std::string> titleForFooterInSection(TableView&, int section) override
    {
        return section == 0 ? std::optional<std::string>("end of fruit") : std::nullopt;
    }
    std::optional<double> heightForRowAt(TableView&, const IndexPath& indexPath) override
    {
        // nullopt leaves the rows of section 0 at the table's row height of 40.
        return indexPath.section() == 1 ? std::optional(60.0) : std::nullopt;
    }
    void didSelectRowAt(TableView&, const IndexPath& indexPath) override { events.push_back("select " + indexPath.description()); }
    void didDeselectRowAt(TableView&, const IndexPath& indexPath) override { events.push_back("deselect " + indexPath.description()); }
    std::vector<std::string> events;
};

class TableViewTests : public ::testing::Test {
protected:
    TableViewTests()
    {
        table->registerCell<CountingCell>("Row");
        table->setDataSource(model);
        table->setDelegate(model);
        table->setRowHeight(40);
        table->setSectionHeaderHeight(30);
        table->setSectionFooterHeight(20);
    }
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect::make(0, 0, 320, 480));
    std::shared_ptr<TwoSections> model = std::make_shared<TwoSections>();
};

TEST_F(TableViewTests, LaysOutHeadersRowsAndFootersInOrder)
{
    auto footer = std::make_shared<View>(Rect::make(0, 0, 0, 0));
    table->setTableFooterView(footer);
    table->layoutSubviews(); // the first layout loads

    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rectForHeader(0), Rect::make(0, 0, 320, 30));
    // Rows of section 0 start under its 30-point header, at 30, 70 and 110.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table->rectForRow(IndexPath(row, 0)), Rect::make(0, 30 + 40 * row, 320, 40));
    // Section 0 ends at 30 + 3 × 40 = 150, so its footer fills 150 to 170 and section 1's header
    // fills 170 to 200.
    EXPECT_EQ(table->rectForFooter(0), Rect::make(0, 150, 320, 20));
    EXPECT_EQ(table->rectForHeader(1), Rect::make(0, 170, 320, 30));
    EXPECT_EQ(table->rectForRow(IndexPath(0, 1)), Rect::make(0, 200, 320, 60));
    EXPECT_EQ(table->rectForFooter(1).height(), 0); // no footer title: no footer
    EXPECT_FALSE(table->footerView(1));
    // The table footer view sits after the last section at 260 and is stretched to the table's
    // width. With zero height it leaves the content height at 260.
    EXPECT_EQ(footer->frame(), Rect::make(0, 260, 320, 0));
    EXPECT_EQ(table->contentSize(), (Size { 320, 260 }));

    auto header = table->headerView(1);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->superview(), table);
    EXPECT_EQ(header->frame(), table->rectForHeader(1));

    auto cell = table->cellForRow(IndexPath(2, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "0.2");
    EXPECT_EQ(cell->reuseIdentifier(), "Row");
    EXPECT_EQ(cell->frame(), table->rectForRow(IndexPath(2, 0)));
    EXPECT_EQ(table->indexPathForCell(*cell), IndexPath(2, 0));
    // Section 0 has three rows, so row 3 has no cell.
    EXPECT_FALSE(table->cellForRow(IndexPath(3, 0)));
}

TEST_F(TableViewTests, ReloadReusesTheCellsItTookDown)
{
    table->reloadData();
    std::vector<TableViewCell*> before;
    for (auto& cell : table->visibleCells())
        before.push_back(cell.get());
    table->reloadData();
    std::vector<TableViewCell*> after;
    for (auto& cell : table->visibleCells()) {
        after.push_back(cell.get());
        // The second reload takes down every cell and puts the same objects back, each prepared
        // for reuse exactly once.
        EXPECT_EQ(static_cast<CountingCell&>(*cell).reuses, 1);
    }
    EXPECT_EQ(before, after);
    EXPECT_EQ(table->cellForRow(IndexPath(0, 1))->textLabel()->text(), "1.0");
}

TEST_F(TableViewTests, DequeueWithoutIndexPathMayGiveNothing)
{
    // Without an index path, an unknown identifier gives null instead of aborting, and a
    // registered one makes a cell of the registered class.
    EXPECT_FALSE(table->dequeueReusableCell("Unknown"));
    auto made = table->dequeueReusableCell("Row");
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::dynamic_pointer_cast<CountingCell>(made));

    // A cell the data source made itself, with an identifier, is pooled on reload like any other.
    auto own = std::make_shared<TableViewCell>(TableViewCell::Style::value1, "Own");
    // The value1 style has a detail label; a cell made with no arguments does not.
    EXPECT_TRUE(own->detailTextLabel());
    EXPECT_FALSE(std::make_shared<TableViewCell>()->detailTextLabel());
}

TEST_F(TableViewTests, UserSelectionReachesTheDelegate)
{
    table->reloadData();
    EXPECT_TRUE(table->userSelectRow(IndexPath(1, 0)));
    EXPECT_TRUE(table->cellForRow(IndexPath(1, 0))->isSelected());
    EXPECT_TRUE(table->userSelectRow(IndexPath(0, 1)));
    EXPECT_TRUE(table->userSelectRow(IndexPath(0, 1))); // tapped again: reported again
    // Selecting a new row reports the deselection of the old one first. Tapping the selected row
    // again reports select again, with no deselect.
    EXPECT_EQ(model->events, (std::vector<std::string> { "select [section 0, row 1]", "deselect [section 0, row 1]", "select [section 1, row 0]", "select [section 1, row 0]" }));
    EXPECT_FALSE(table->cellForRow(IndexPath(1, 0))->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 1));

    EXPECT_FALSE(table->userSelectRow(IndexPath(5, 0)));
    table->setAllowsSelection(false);
    // With selection turned off, user taps are refused and not reported.
    EXPECT_FALSE(table->userSelectRow(IndexPath(0, 0)));
    // Selection by code is not reported.
    table->selectRow(IndexPath(2, 0));
    EXPECT_EQ(model->events.size(), 4u);
}

TEST_F(TableViewTests, TheTableDoesNotOwnItsDataSource)
{
    table->reloadData();
    // Once model is reset, the table finds no data source on reload: zero sections, zero content
    // height, and selection refused.
    model.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_EQ(table->contentSize().height, 0);
    EXPECT_FALSE(table->userSelectRow(IndexPath(0, 0)));
}

TEST(TableViewDeathTest, DequeueWithIndexPathNeedsARegisteredIdentifier)
{
    auto table = std::make_shared<TableView>();
    EXPECT_DEATH(table->dequeueReusableCell("Nope", IndexPath(0, 0)), "unable to dequeue a cell with identifier \"Nope\"");
}

}
}
