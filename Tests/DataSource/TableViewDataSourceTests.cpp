/*
 * Tests TableViewDataSource, the adapter that serves a DataSource of typed sections to a
 * kit::TableView, picking for each row the cell configurator registered under that row's
 * identifier. The fixture registers four cell identifiers on a 320x480 table and builds
 * configurators that append to a shared log. show() attaches an adapter with a logging prepareCell
 * hook and then reloads, so the log records the order of calls. The cases cover dequeuing and
 * configuring cells, the empty-identifier fallback configurator, how configurators are keyed, when
 * section titles and footers appear, forwarded DataSource queries, and a subclass that supplies
 * its own data source. Death tests cover programming errors.
 */
#include "Classes/DataSource/ArrayConversions.hpp"
#include "Classes/DataSource/CellConfigurator.hpp"
#include "Classes/DataSource/DataSource.hpp"
#include "Classes/DataSource/TableViewDataSource.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"
#include "Kit/UI/Views/TableViewHeaderFooterView.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kit::IndexPath;

namespace {

// This cell subclass has a field that the number configurator writes, so tests can check both the
// dequeued class and the value that reached it.
class NumberCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    // Stays 0 unless a configure function sets it, which the test of a configurator without a
    // configure function relies on.
    int number = 0;
};

using Configurators = std::vector<std::shared_ptr<CellConfiguratorType>>;
using Log = std::vector<std::string>;

// Prints section, then row. IndexPath(1, 0) is row 1 of section 0, because the constructor takes
// the row first, so it prints as "0.1".
std::string describe(const IndexPath& indexPath)
{
    return std::to_string(indexPath.section()) + "." + std::to_string(indexPath.row());
}

// "Fruit": string rows "fruit" (apple, pear) with a footer; "Numbers": an int row "number" (7) and
// an int row "plain" that has no configurator.
DataSource twoSections()
{
    DataSource dataSource;
    dataSource.appendSection(Section<std::string>("Fruit", "2 fruits", "fruit", std::vector<std::string> { "apple", "pear" }));
    // The second section has no footer, so the table is expected to have no footer view for
    // section 1.
    dataSource.appendSection(Section<int>("Numbers", std::nullopt, std::vector<Row<int>> { Row<int>("number", 7), Row<int>("plain", 8) }));
    return dataSource;
}

class TableViewDataSourceTests : public ::testing::Test {
protected:
    // "plain" is registered so that a row without a configurator can still be dequeued under its
    // own identifier. "defaultCell" serves the fallback configurator.
    TableViewDataSourceTests()
    {
        table->registerCell<kit::TableViewCell>("fruitCell");
        table->registerCell<NumberCell>("numberCell");
        table->registerCell<kit::TableViewCell>("plain");
        table->registerCell<kit::TableViewCell>("defaultCell");
    }

    std::shared_ptr<CellConfiguratorType> fruit()
    {
        // Handles "fruit" rows holding std::string, dequeued as "fruitCell". It logs the path,
        // then puts the string in the text label.
        return std::make_shared<CellConfigurator<std::string, kit::TableViewCell>>("fruit", "fruitCell",
            [this](const std::string& name, kit::TableViewCell& cell, const IndexPath& indexPath) {
                log.push_back("configure " + describe(indexPath));
                cell.textLabel()->setText(name);
            });
    }

    std::shared_ptr<CellConfiguratorType> number()
    {
        // Handles "number" rows holding int, dequeued as the NumberCell class under "numberCell",
        // and stores the value in the cell's number field.
        return std::make_shared<CellConfigurator<int, NumberCell>>("number", "numberCell", [this](int value, NumberCell& cell, const IndexPath& indexPath) {
            log.push_back("configure " + describe(indexPath));
            cell.number = value;
        });
    }

    // Attaches the adapter, logging prepareCell, and loads the table.
    void show(const std::shared_ptr<TableViewDataSource>& adapter)
    {
        // The hook logs the dequeued reuse identifier before the configure entry, which lets tests
        // check that prepare comes first.
        adapter->setPrepareCell([this](kit::TableViewCell& cell, const IndexPath& indexPath) {
            log.push_back("prepare " + describe(indexPath) + " " + cell.reuseIdentifier());
        });
        table->setDataSource(adapter);
        table->reloadData();
    }

    // Reads the cell the table holds from its last reload, so the result can lag behind the
    // adapter's current data.
    std::string text(IndexPath indexPath) const { return table->cellForRow(indexPath)->textLabel()->text(); }

    std::shared_ptr<kit::TableView> table = std::make_shared<kit::TableView>(kit::Rect::make(0, 0, 320, 480));
    Log log;
};

}

TEST_F(TableViewDataSourceTests, CellsComeFromTheRowsConfiguratorAfterPrepareCell)
{
    auto adapter = std::make_shared<TableViewDataSource>(twoSections(), Configurators { fruit(), number() });
    show(adapter);

    ASSERT_EQ(table->numberOfSections(), 2);
    ASSERT_EQ(table->numberOfRows(0), 2);
    ASSERT_EQ(table->numberOfRows(1), 2);
    EXPECT_EQ(text(IndexPath(0, 0)), "apple");
    EXPECT_EQ(text(IndexPath(1, 0)), "pear");
    auto numberCell = std::dynamic_pointer_cast<NumberCell>(table->cellForRow(IndexPath(0, 1)));
    ASSERT_TRUE(numberCell);
    EXPECT_EQ(numberCell->number, 7);
    // No configurator for "plain": dequeued under the row identifier, prepared, left alone.
    EXPECT_EQ(table->cellForRow(IndexPath(1, 1))->reuseIdentifier(), "plain");
    EXPECT_EQ(text(IndexPath(1, 1)), "");
    // Per row, prepare with the dequeued identifier comes first, then configure. The "plain" row
    // has no configurator, so it gets prepare alone.
    EXPECT_EQ(log, (Log { "prepare 0.0 fruitCell", "configure 0.0", "prepare 0.1 fruitCell", "configure 0.1", "prepare 1.0 numberCell",
                       "configure 1.0", "prepare 1.1 plain" }));

    // Two sections: titles by default, and the footer the first section has.
    auto header = std::dynamic_pointer_cast<kit::TableViewHeaderFooterView>(table->headerView(1));
    // With two sections, titles show by default, so section 1 gets a header view.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "NUMBERS") << "a header shows its title in capitals";
    auto footer = std::dynamic_pointer_cast<kit::TableViewHeaderFooterView>(table->footerView(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->textLabel()->text(), "2 fruits");
    // "Numbers" has no footer, so no view is made for it.
    EXPECT_FALSE(table->footerView(1));
}

TEST_F(TableViewDataSourceTests, EmptyRowIdentifierConfiguratorServesUnmatchedRows)
{
    // Registering with an empty row identifier makes a fallback. Rows whose identifier has no
    // configurator of its own go to it; here that is the int row "plain" holding 8.
    auto fallback = std::make_shared<CellConfigurator<int, kit::TableViewCell>>("", "defaultCell",
        [](int value, kit::TableViewCell& cell, const IndexPath&) { cell.textLabel()->setText("default " + std::to_string(value)); });
    // The fallback comes first in the list, yet fruit() and number() still handle their own rows,
    // so an exact identifier match goes before the fallback.
    auto adapter = std::make_shared<TableViewDataSource>(twoSections(), Configurators { fallback, fruit(), number() });
    show(adapter);

    EXPECT_EQ(text(IndexPath(0, 0)), "apple");
    EXPECT_EQ(std::dynamic_pointer_cast<NumberCell>(table->cellForRow(IndexPath(0, 1)))->number, 7);
    EXPECT_EQ(table->cellForRow(IndexPath(1, 1))->reuseIdentifier(), "defaultCell");
    EXPECT_EQ(text(IndexPath(1, 1)), "default 8");
}

TEST_F(TableViewDataSourceTests, ConfiguratorsAreKeyedByRowIdentifierWhenRegistered)
{
    // Null configure functions are enough here, since only the lookup is tested and no cell is
    // made.
    auto first = std::make_shared<CellConfigurator<std::string, kit::TableViewCell>>("fruit", "fruitCell", nullptr);
    auto second = std::make_shared<CellConfigurator<std::string, kit::TableViewCell>>("fruit", "plain", nullptr);
    auto fallback = std::make_shared<CellConfigurator<int, kit::TableViewCell>>("", "defaultCell", nullptr);
    // The fallback is held back at first, to show that unmatched identifiers get null while no
    // fallback is registered.
    TableViewDataSource adapter(twoSections(), Configurators { first, second });

    // Each case pairs a row identifier with the configurator the lookup must return.
    struct Case {
        const char* rowIdentifier;
        std::shared_ptr<CellConfiguratorType> expected;
    };
    // The later of two configurators for one row identifier wins.
    for (const Case& entry : { Case { "fruit", second }, Case { "plain", nullptr }, Case { "", nullptr } })
        EXPECT_EQ(adapter.configuratorForRowIdentifier(entry.rowIdentifier), entry.expected) << entry.rowIdentifier;

    adapter.addConfigurator(fallback);
    // Registering first again puts it back under "fruit", replacing second, because the later
    // registration wins. Unmatched and empty identifiers now get the fallback.
    adapter.addConfigurator(first);
    for (const Case& entry : { Case { "fruit", first }, Case { "plain", fallback }, Case { "", fallback } })
        EXPECT_EQ(adapter.configuratorForRowIdentifier(entry.rowIdentifier), entry.expected) << entry.rowIdentifier;

    // Renaming a registered configurator leaves it under the key it was registered with.
    second->setRowIdentifier("vegetable");
    first->setRowIdentifier("vegetable");
    EXPECT_EQ(adapter.configuratorForRowIdentifier("fruit"), first);
    EXPECT_EQ(adapter.configuratorForRowIdentifier("vegetable"), fallback);
    // Two entries remain, under "fruit" and "", because re-registering first replaced second under
    // the same key instead of adding one.
    EXPECT_EQ(adapter.configurators().size(), 2u);
}

// A configurator without a configure function leaves the cell as dequeued, whatever the row holds.
TEST_F(TableViewDataSourceTests, ConfiguratorWithoutConfigureOnlyDequeues)
{
    // This configurator claims the std::string "fruit" rows with a double data type and the
    // NumberCell class. With no configure function the mismatch does not end the program: the cell
    // is only dequeued.
    auto bare = std::make_shared<CellConfigurator<double, NumberCell>>("fruit", "numberCell", nullptr);
    auto adapter = std::make_shared<TableViewDataSource>(twoSections(), Configurators { bare, number() });
    show(adapter);
    // Row 1 of section 0 is "pear", dequeued as NumberCell because of the "numberCell" identifier.
    auto cell = std::dynamic_pointer_cast<NumberCell>(table->cellForRow(IndexPath(1, 0)));
    ASSERT_TRUE(cell);
    // Nothing was written: the number keeps its default and the label stays empty.
    EXPECT_EQ(cell->number, 0);
    EXPECT_EQ(cell->textLabel()->text(), "");
}

TEST_F(TableViewDataSourceTests, SectionTitlesFollowTheSettingsTheStyleAndTheSectionCount)
{
    using Style = kit::TableView::Style;
    using Shown = std::optional<bool>;
    using Text = std::optional<std::string>;
    struct Case {
        const char* name;
        Style style;
        int sections;
        Shown showTitles;
        Shown showFooters;
        Text header;
        Text footer;
    };
    // When unset, titles and footers show for more than one section or for the grouped style;
    // inset grouped does not count. A set value overrides that rule either way, and each of the
    // two settings applies on its own.
    const Case cases[] {
        { "plain, one section", Style::plain, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "plain, two sections", Style::plain, 2, std::nullopt, std::nullopt, "T0", "F0" },
        { "grouped, one section", Style::grouped, 1, std::nullopt, std::nullopt, "T0", "F0" },
        // Only the grouped style counts as grouped.
        { "inset grouped, one section", Style::insetGrouped, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "forced on, plain, one section", Style::plain, 1, true, true, "T0", "F0" },
        { "forced off, grouped, two sections", Style::grouped, 2, false, false, std::nullopt, std::nullopt },
        { "footers off, titles by count", Style::plain, 2, std::nullopt, false, "T0", std::nullopt },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        DataSource dataSource;
        for (int section = 0; section < entry.sections; ++section) {
            const std::string number = std::to_string(section);
            // Section 0 gets title "T0" and footer "F0", which are the only values the cases ask
            // for.
            dataSource.appendSection(Section<int>("T" + number, "F" + number, "number", std::vector<int> { section }));
        }
        // A single configurator is passed directly instead of in a list.
        TableViewDataSource adapter(dataSource, number());
        adapter.setShowSectionTitles(entry.showTitles);
        adapter.setShowSectionFooters(entry.showFooters);
        // The style is read from the table passed to the title calls, so each case builds its own
        // styled table.
        auto styled = std::make_shared<kit::TableView>(kit::Rect::make(0, 0, 320, 480), entry.style);
        EXPECT_EQ(adapter.titleForHeaderInSection(*styled, 0), entry.header);
        EXPECT_EQ(adapter.titleForFooterInSection(*styled, 0), entry.footer);
    }
}

TEST_F(TableViewDataSourceTests, SectionTitlesSkipEmptySectionsButKeepEmptyText)
{
    DataSource dataSource;
    // This section has a title and a footer but no rows. Even when both are forced on, it is
    // expected to show neither.
    dataSource.appendSection(Section<int>("Empty", "Nothing", "number", std::vector<int> {}));
    dataSource.appendSection(Section<int>("", std::nullopt, "number", std::vector<int> { 1 }));
    TableViewDataSource adapter(dataSource, number());
    adapter.setShowSectionTitles(true);
    adapter.setShowSectionFooters(true);

    EXPECT_EQ(adapter.titleForHeaderInSection(*table, 0), std::nullopt);
    EXPECT_EQ(adapter.titleForFooterInSection(*table, 0), std::nullopt);
    // An empty title string is still returned as "", unlike hasTitle, which treats empty text as
    // absent. Only sections without rows are skipped.
    EXPECT_EQ(adapter.titleForHeaderInSection(*table, 1), std::optional<std::string>(""));
    // No footer was given, so there is nothing to show.
    EXPECT_EQ(adapter.titleForFooterInSection(*table, 1), std::nullopt);
}

TEST_F(TableViewDataSourceTests, ForwardsTheDataSourceAndAnswersFromANewOneAfterReload)
{
    auto adapter = std::make_shared<TableViewDataSource>(twoSections(), Configurators { fruit(), number() });
    EXPECT_EQ(adapter->numberOfSections(), 2);
    EXPECT_EQ(adapter->firstSection()->title(), "Fruit");
    EXPECT_EQ(adapter->lastSection()->title(), "Numbers");
    // The typed lookup returns the std::string row "pear" at row 1 of section 0. The untyped
    // lookup on the next line returns a RowType.
    EXPECT_EQ(adapter->rowAtIndexPath<std::string>(IndexPath(1, 0)).data(), "pear");
    EXPECT_EQ(adapter->rowAtIndexPath(IndexPath(1, 1)).identifier(), "plain");
    // Only the section index is used: row 5 does not exist, yet section 1 with its two rows comes
    // back.
    EXPECT_EQ(adapter->sectionAtIndexPath<int>(IndexPath(5, 1)).rows().size(), 2u);
    EXPECT_EQ(adapter->sectionAtIndex(0).footer(), "2 fruits");
    EXPECT_EQ(adapter->numberOfRowsInSection(1), 2);

    show(adapter);
    // toDataSource builds a single section of "fruit" rows from the strings.
    adapter->setDataSource(toDataSource(std::vector<std::string> { "fig" }, "fruit"));
    EXPECT_EQ(text(IndexPath(0, 0)), "apple"); // until the table reloads
    // The adapter answers from the new data source at once. The table shows it only after the
    // reload.
    EXPECT_EQ(adapter->rowAtIndexPath<std::string>(IndexPath(0, 0)).data(), "fig");
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(text(IndexPath(0, 0)), "fig");
}

namespace {

// Answers from a data source of its own instead of the stored one.
class OverridingAdapter : public TableViewDataSource {
public:
    using TableViewDataSource::TableViewDataSource;
    // The table's queries are answered from this override rather than from the stored data source,
    // as the subclass test shows.
    const DataSource& dataSource() const override { return replacement; }
    // One section with two "fruit" rows, "kiwi" and "lime".
    DataSource replacement = toDataSource(std::vector<std::string> { "kiwi", "lime" }, "fruit");
};

}

TEST_F(TableViewDataSourceTests, SubclassSuppliesTheDataSource)
{
    // The two-section data source passed here is stored but ignored, because the override answers
    // instead.
    auto adapter = std::make_shared<OverridingAdapter>(twoSections(), fruit());
    show(adapter);
    ASSERT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(text(IndexPath(1, 0)), "lime");
    EXPECT_EQ(adapter->rowAtIndexPath<std::string>(IndexPath(0, 0)).data(), "kiwi");
    // Only one section, in the plain style, so no header view is made.
    EXPECT_FALSE(table->headerView(0)); // one plain section: no title
}

using TableViewDataSourceDeathTest = TableViewDataSourceTests;

TEST_F(TableViewDataSourceDeathTest, ProgrammingErrorsEndTheProgram)
{
    struct Case {
        const char* name;
        std::function<void(kit::TableView&)> call;
        const char* message;
    };
    // Each call builds its own adapter and uses it directly on the fixture table. The "stray" case
    // has no configurator for its rows and no registered identifier, so the dequeue itself fails
    // with the table's message.
    const std::vector<Case> cases {
        { "configurator's cell identifier unknown to the table",
            [this](kit::TableView& view) {
                // "nowhere" was never registered on the table, so dequeuing for the "fruit" row is
                // fatal, and the message names the identifier, the row and the path.
                auto unknown = std::make_shared<CellConfigurator<std::string, kit::TableViewCell>>("fruit", "nowhere", nullptr);
                TableViewDataSource(twoSections(), unknown).cellForRowAt(view, IndexPath(0, 0));
            },
            "Duvik/TableViewDataSource: Fatal error: the table has no cell for identifier \"nowhere\" \\(row \"fruit\" at \\[section 0, row 0\\]\\)" },
        { "no configurator and a row identifier unknown to the table",
            [this](kit::TableView& view) { TableViewDataSource(toDataSource(std::vector<int> { 1 }, "stray"), number()).cellForRowAt(view, IndexPath(0, 0)); },
            "unable to dequeue a cell with identifier \"stray\"" },
        { "configurator for another data type",
            [this](kit::TableView& view) {
                // A std::string configurator registered for the int "number" rows. Because it has
                // a configure function, handing it an int row is fatal.
                auto wrong = std::make_shared<CellConfigurator<std::string, NumberCell>>("number", "numberCell", [](const std::string&, NumberCell&, const IndexPath&) { });
                // Row 0 of section 1 is the int row "number".
                TableViewDataSource(twoSections(), wrong).cellForRowAt(view, IndexPath(0, 1));
            },
            "Duvik/CellConfigurator: Fatal error: invalid row or cell type \\(row: number, cell: TableViewCell\\(reuseIdentifier: \"numberCell\"\\)\\)" },
        { "row past the section", [this](kit::TableView& view) { TableViewDataSource(twoSections(), fruit()).cellForRowAt(view, IndexPath(2, 0)); },
            "Row index 2 out of range" },
        { "row count of a missing section", [this](kit::TableView& view) { TableViewDataSource(twoSections(), fruit()).numberOfRowsInSection(view, 2); },
            "Section index 2 out of range" },
        { "title of a missing section", [this](kit::TableView& view) { TableViewDataSource(twoSections(), fruit()).titleForHeaderInSection(view, -1); },
            "Section index -1 out of range" },
        { "null configurator", [](kit::TableView&) { TableViewDataSource(twoSections(), std::shared_ptr<CellConfiguratorType>()); },
            "Duvik/TableViewDataSource: Fatal error: a null cell configurator cannot be registered" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case runs its call against the fixture table and must end the program with a
        // message matching the pattern.
        EXPECT_DEATH(entry.call(*table), entry.message);
    }
}
