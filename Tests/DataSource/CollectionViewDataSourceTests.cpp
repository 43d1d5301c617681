/*
 * Checks CollectionViewDataSource, which serves a CollectionView from a DataSource and a list of
 * CellConfigurators. Section and item counts come from the data source. For each cell, the row's
 * identifier picks a configurator, which gives the reuse identifier to dequeue and the typed
 * configure call; rows without one are dequeued under the row identifier. prepareCell runs before
 * configure. Supplementary views come from an optional closure, otherwise a hidden view dequeued
 * as "header" is returned. Programming errors end the program.
 */
#include "Classes/DataSource/CellConfigurator.hpp"
#include "Classes/DataSource/CollectionViewDataSource.hpp"
#include "Classes/DataSource/DataSource.hpp"
#include "Kit/UI/Views/CollectionReusableView.hpp"
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/CollectionViewCell.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kit::CollectionView;
using kit::IndexPath;

namespace {

// A cell that keeps the configured text, so tests can read it back.
class TextCell : public kit::CollectionViewCell {
public:
    using kit::CollectionViewCell::CollectionViewCell;
    std::string text;
};

using Configurators = std::vector<std::shared_ptr<CellConfiguratorType>>;
using Log = std::vector<std::string>;

std::string describe(const IndexPath& indexPath)
{
    // Prints section.item, the form used in the log lines.
    return std::to_string(indexPath.section()) + "." + std::to_string(indexPath.item());
}

// Section 0: "fruit" rows (apple, pear); section 1: one "plain" row without a configurator.
DataSource twoSections()
{
    DataSource dataSource;
    dataSource.appendSection(Section<std::string>("Fruit", std::nullopt, "fruit", std::vector<std::string> { "apple", "pear" }));
    dataSource.appendSection(Section<std::string>("Other", std::nullopt, "plain", std::vector<std::string> { "stone" }));
    return dataSource;
}

// Headers and footers in every section.
kit::CollectionViewFlowLayout layoutWithHeaders()
{
    kit::CollectionViewFlowLayout layout;
    layout.headerReferenceSize = { 200, 20 };
    layout.footerReferenceSize = { 200, 10 };
    return layout;
}

class CollectionViewDataSourceTests : public ::testing::Test {
protected:
    // "fruitCell" serves the fruit configurator, and "plain" lets the unconfigured row dequeue
    // under its row identifier. "header" is registered for both kinds because the fallback
    // dequeues that identifier.
    CollectionViewDataSourceTests()
    {
        view->registerCell<TextCell>("fruitCell");
        view->registerCell<kit::CollectionViewCell>("plain");
        for (const std::string& kind : { CollectionView::elementKindSectionHeader, CollectionView::elementKindSectionFooter })
            view->registerSupplementaryView<kit::CollectionReusableView>(kind, "header");
        // The prepare hook logs each cell with its reuse identifier, so the log shows which
        // identifier was dequeued and in what order relative to configure.
        adapter->setPrepareCell([this](kit::CollectionViewCell& cell, const IndexPath& indexPath) {
            log.push_back("prepare " + describe(indexPath) + " " + cell.reuseIdentifier());
        });
        view->setDataSource(adapter);
    }

    std::shared_ptr<CellConfiguratorType> fruit()
    {
        // Logs each configure call and copies the row's string into the cell.
        return std::make_shared<CellConfigurator<std::string, TextCell>>("fruit", "fruitCell", [this](const std::string& name, TextCell& cell, const IndexPath& indexPath) {
            log.push_back("configure " + describe(indexPath));
            cell.text = name;
        });
    }

    // Supplementary views are looked up at item 0 of the section.
    std::shared_ptr<kit::CollectionReusableView> header(int section) const { return view->supplementaryView(CollectionView::elementKindSectionHeader, IndexPath(0, section)); }
    std::shared_ptr<kit::CollectionReusableView> footer(int section) const { return view->supplementaryView(CollectionView::elementKindSectionFooter, IndexPath(0, section)); }

    // Members initialize in declaration order before the constructor body runs, so view and
    // adapter exist when it registers on them.
    Log log;
    std::shared_ptr<CollectionView> view = std::make_shared<CollectionView>(kit::Rect::make(0, 0, 200, 300), layoutWithHeaders());
    std::shared_ptr<CollectionViewDataSource> adapter = std::make_shared<CollectionViewDataSource>(twoSections(), Configurators { fruit() });
};

}

TEST_F(CollectionViewDataSourceTests, CellsComeFromTheRowsConfiguratorAfterPrepareCell)
{
    view->reloadData();

    ASSERT_EQ(view->numberOfSections(), 2);
    EXPECT_EQ(view->numberOfItems(0), 2);
    EXPECT_EQ(view->numberOfItems(1), 1);
    // IndexPath(1, 0) is item 1 of section 0, so it must be the pear row.
    auto pear = std::dynamic_pointer_cast<TextCell>(view->cellForItem(IndexPath(1, 0)));
    ASSERT_TRUE(pear);
    EXPECT_EQ(pear->text, "pear");
    // No configurator for "plain": dequeued under the row identifier and only prepared.
    EXPECT_EQ(view->cellForItem(IndexPath(0, 1))->reuseIdentifier(), "plain");
    // For each fruit cell, prepare comes before configure. The plain row is only prepared.
    EXPECT_EQ(log, (Log { "prepare 0.0 fruitCell", "configure 0.0", "prepare 0.1 fruitCell", "configure 0.1", "prepare 1.0 plain" }));
    // IndexPath(0, 1) is item 0 of section 1, the only plain row.
    EXPECT_EQ(adapter->rowAtIndexPath<std::string>(IndexPath(0, 1)).data(), "stone");
    EXPECT_EQ(adapter->rowAtIndexPath(IndexPath(1, 0)).identifier(), "fruit");
}

TEST_F(CollectionViewDataSourceTests, EmptyRowIdentifierConfiguratorServesUnmatchedRows)
{
    // A configurator with an empty row identifier takes rows that no other configurator claims.
    // The fruit rows still go to the fruit configurator, which is why apple shows no "other"
    // prefix.
    adapter->addConfigurator(std::make_shared<CellConfigurator<std::string, TextCell>>("", "fruitCell",
        [](const std::string& name, TextCell& cell, const IndexPath&) { cell.text = "other " + name; }));
    view->reloadData();
    EXPECT_EQ(std::dynamic_pointer_cast<TextCell>(view->cellForItem(IndexPath(0, 0)))->text, "apple");
    auto stone = std::dynamic_pointer_cast<TextCell>(view->cellForItem(IndexPath(0, 1)));
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->text, "other stone");
}

// Without the closure, or where it gives no view, the answer is a hidden "header" view of the kind.
TEST_F(CollectionViewDataSourceTests, SupplementaryViewsComeFromTheClosureOrAHiddenHeader)
{
    view->reloadData();
    for (int section = 0; section < 2; ++section) {
        // With no closure set, every header and footer is the hidden fallback.
        for (const auto& supplementary : { header(section), footer(section) }) {
            ASSERT_TRUE(supplementary);
            EXPECT_EQ(supplementary->reuseIdentifier(), "header");
            EXPECT_TRUE(supplementary->isHidden());
        }
    }

    auto banner = std::make_shared<kit::CollectionReusableView>();
    // The closure returns the banner only for section 1's header. Every other request returns null
    // and falls back to the hidden "header" view.
    adapter->setPrepareViewForSupplementaryElement([&](const std::string& kind, const IndexPath& indexPath) -> std::shared_ptr<kit::CollectionReusableView> {
        log.push_back(kind + " " + describe(indexPath));
        return kind == CollectionView::elementKindSectionHeader && indexPath.section() == 1 ? banner : nullptr;
    });
    log.clear();
    view->reloadData();
    EXPECT_EQ(header(1), banner);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(header(0)->isHidden());
    EXPECT_TRUE(footer(1)->isHidden());
    // The closure is asked for each section in turn, header before footer. The log is filtered
    // because it also holds prepare and configure lines.
    const Log supplementary { "sectionHeader 0.0", "sectionFooter 0.0", "sectionHeader 1.0", "sectionFooter 1.0" };
    Log asked;
    for (const std::string& line : log) {
        if (line.starts_with("section"))
            asked.push_back(line);
    }
    EXPECT_EQ(asked, supplementary);
}

TEST(CollectionViewDataSourceDeathTest, ProgrammingErrorsEndTheProgram)
{
    // This view registers no "plain" cell and no footer view, so some dequeues have nothing to
    // find.
    auto view = std::make_shared<CollectionView>(kit::Rect::make(0, 0, 200, 300), layoutWithHeaders());
    view->registerCell<TextCell>("fruitCell");
    view->registerSupplementaryView<kit::CollectionReusableView>(CollectionView::elementKindSectionHeader, "header");
    // bare claims the fruit rows but has no configure function.
    auto bare = std::make_shared<CellConfigurator<std::string, TextCell>>("fruit", "fruitCell", nullptr);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Each case builds its own adapter: a footer whose "header" fallback is unregistered; the
    // plain row with no configurator and no "plain" cell; a configurator for table cells given a
    // collection cell; a count for a missing section; and a null configurator rejected at
    // construction.
    const std::vector<Case> cases {
        { "no \"header\" view for the kind",
            [&] { CollectionViewDataSource(twoSections(), bare).viewForSupplementaryElementOfKind(*view, CollectionView::elementKindSectionFooter, IndexPath(0, 0)); },
            "unable to dequeue a view of kind \"sectionFooter\" with identifier \"header\"" },
        { "no configurator and a row identifier unknown to the view",
            [&] { CollectionViewDataSource(twoSections(), bare).cellForItemAt(*view, IndexPath(0, 1)); },
            "unable to dequeue a cell with identifier \"plain\"" },
        { "configurator for another cell class",
            [&] {
                auto tableCells = std::make_shared<CellConfigurator<std::string, kit::TableViewCell>>("fruit", "fruitCell",
                    [](const std::string&, kit::TableViewCell&, const IndexPath&) { });
                CollectionViewDataSource(twoSections(), tableCells).cellForItemAt(*view, IndexPath(0, 0));
            },
            "Duvik/CellConfigurator: Fatal error: invalid row or cell type \\(row: fruit, cell: CollectionViewCell\\(reuseIdentifier: \"fruitCell\"\\)\\)" },
        { "item count of a missing section", [&] { CollectionViewDataSource(twoSections(), bare).numberOfItemsInSection(*view, 2); },
            "Duvik/DataSource: Fatal error: Section index 2 out of range" },
        { "null configurator", [] { CollectionViewDataSource(twoSections(), Configurators { nullptr }); },
            "Duvik/CollectionViewDataSource: Fatal error: a null cell configurator cannot be registered" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEATH(entry.call(), entry.message);
    }
}
