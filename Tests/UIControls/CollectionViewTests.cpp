/*
 * Drives CollectionView with a flow layout in both scroll directions through one test data source
 * and delegate. It checks the geometry of items, headers and content size, cell reuse across
 * reloadData, how user selection is reported, and the abort on dequeuing an unregistered
 * identifier. The fixture registers the cell and header classes, hooks up the shared Items object,
 * and lays out once so that cells exist before each test reads them.
 */
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/CollectionViewDataSource.hpp"
#include "Kit/UI/Views/CollectionViewDelegate.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Serves two sections holding five items and one item, a header for each section and no other
// supplementary kind, and records every index path the user selects.
class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int numberOfSections(CollectionView&) override { return 2; }
    int numberOfItemsInSection(CollectionView&, int section) override { return section == 0 ? 5 : 1; }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& view, const IndexPath& indexPath) override
    {
        return view.dequeueReusableCell("Item", indexPath);
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind, const IndexPath& indexPath) override
    {
        return kind == CollectionView::elementKindSectionHeader ? view.dequeueReusableSupplementaryView(kind, "Header", indexPath) : nullptr;
    }
    void didSelectItemAt(CollectionView&, const IndexPath& indexPath) override { selected.push_back(indexPath); }
    std::vector<IndexPath> selected;
};

// Shared metrics: 40×30 items, 5 between items, 10 between lines, and insets read as top 1, left
// 2, bottom 3, right 4. The header uses its 12 height when scrolling vertically and its 20 width
// when scrolling horizontally.
CollectionViewFlowLayout layout(CollectionViewFlowLayout::ScrollDirection direction)
{
    CollectionViewFlowLayout flow;
    flow.scrollDirection = direction;
    flow.itemSize = { 40, 30 };
    flow.minimumInteritemSpacing = 5;
    flow.minimumLineSpacing = 10;
    flow.sectionInset = { 1, 2, 3, 4 };
    flow.headerReferenceSize = { 20, 12 };
    return flow;
}

class CollectionViewTests : public ::testing::Test {
protected:
    std::shared_ptr<CollectionView> make(CollectionViewFlowLayout::ScrollDirection direction)
    {
        auto view = std::make_shared<CollectionView>(Rect::make(0, 0, 140, 100), layout(direction));
        view->registerCell<CollectionViewCell>("Item");
        view->registerSupplementaryView<CollectionReusableView>(CollectionView::elementKindSectionHeader, "Header");
        view->setDataSource(items);
        view->setDelegate(items);
        // Laying out here loads the data, so cellForItem returns cells without any further call.
        view->layoutSubviews();
        return view;
    }
    std::shared_ptr<Items> items = std::make_shared<Items>();
};

TEST_F(CollectionViewTests, VerticalFlowFillsRowsThenSections)
{
    auto view = make(CollectionViewFlowLayout::ScrollDirection::vertical);
    // 140 wide less insets 2 + 4 = 134: three 40-point items 5 apart per row.
    struct Case {
        IndexPath indexPath;
        Rect frame;
    };
    // Section 0 ends at 13 plus two rows (30 + 10 + 30) plus bottom inset 3, which is 86. Section
    // 1's header then fills 86 to 98, and its top inset puts the item at 99.
    Case cases[] = {
        { IndexPath(0, 0), Rect::make(2, 13, 40, 30) },
        { IndexPath(2, 0), Rect::make(92, 13, 40, 30) },
        { IndexPath(3, 0), Rect::make(2, 53, 40, 30) },
        { IndexPath(0, 1), Rect::make(2, 13 + 70 + 3 + 12 + 1, 40, 30) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.indexPath.description());
        auto cell = view->cellForItem(c.indexPath);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame(), c.frame);
        EXPECT_EQ(cell->contentView()->frame(), Rect::make(0, 0, 40, 30));
    }
    EXPECT_EQ(view->supplementaryView(CollectionView::elementKindSectionHeader, IndexPath(0, 1))->frame(), Rect::make(0, 86, 140, 12));
    // Height 132 is section 1's item bottom at 129 plus its bottom inset 3; the width stays the
    // view's own.
    EXPECT_EQ(view->contentSize(), (Size { 140, 86 + 12 + 1 + 30 + 3 }));
    EXPECT_EQ(view->visibleCells().size(), 6u);
}

TEST_F(CollectionViewTests, HorizontalFlowFillsColumns)
{
    auto view = make(CollectionViewFlowLayout::ScrollDirection::horizontal);
    // 100 high less insets 1 + 3 = 96: two 30-point items 5 apart per column.
    EXPECT_EQ(view->cellForItem(IndexPath(1, 0))->frame(), Rect::make(20 + 2, 1 + 35, 40, 30));
    // Three 30-point items would need 100 but only 96 fit, so item 2 starts the next column, 40 +
    // 10 to the right.
    EXPECT_EQ(view->cellForItem(IndexPath(2, 0))->frame(), Rect::make(20 + 2 + 50, 1, 40, 30));
    EXPECT_EQ(view->cellForItem(IndexPath(4, 0))->frame(), Rect::make(20 + 2 + 100, 1, 40, 30));
    // Section 0's three columns end at 162, and inset 4 brings that to 166. Section 1 then adds
    // its 20-wide header, inset 2, one 40-wide column and inset 4.
    EXPECT_EQ(view->contentSize(), (Size { 166 + 20 + 2 + 40 + 4, 100 }));
}

TEST_F(CollectionViewTests, ReloadReusesAndUserSelectionIsReported)
{
    auto view = make(CollectionViewFlowLayout::ScrollDirection::vertical);
    auto first = view->cellForItem(IndexPath(0, 0));
    auto header = view->supplementaryView(CollectionView::elementKindSectionHeader, IndexPath(0, 0));
    first->setSelected(true);
    view->reloadData();
    // Reload hands back the same cell object, and reuse clears its selection.
    EXPECT_EQ(view->cellForItem(IndexPath(0, 0)), first);
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(view->supplementaryView(CollectionView::elementKindSectionHeader, IndexPath(0, 0)), header);

    EXPECT_TRUE(view->userSelectItem(IndexPath(0, 1)));
    // Section 1 has only one item, so item 9 is refused and never reaches the delegate.
    EXPECT_FALSE(view->userSelectItem(IndexPath(9, 1)));
    EXPECT_EQ(items->selected, std::vector<IndexPath> { IndexPath(0, 1) });
    EXPECT_TRUE(view->cellForItem(IndexPath(0, 1))->isSelected());
}

TEST(CollectionViewDeathTest, DequeueNeedsARegisteredClass)
{
    auto view = std::make_shared<CollectionView>();
    EXPECT_DEATH(view->dequeueReusableCell("Nope", IndexPath(0, 0)), "unable to dequeue a cell with identifier \"Nope\"");
}

}
}
