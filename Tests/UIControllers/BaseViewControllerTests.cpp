/*
 * Tests the base controller classes. Closures set on a BaseViewController run at its lifecycle
 * events, and its dispose bag keeps added objects alive exactly as long as the controller. The tab
 * bar base runs its own closures before passing events on to the selected tab, and the table and
 * collection bases serve as their own views' data source and delegate. Each test builds
 * controllers and shows them in a key window through ControllerTest::show. It then counts closure
 * calls or watches weak pointers, and the last test expects some initialisers to stop the process.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Classes/Presentation/ViewControllers/BaseCollectionViewController.hpp"
#include "Classes/Presentation/ViewControllers/BaseTabBarViewController.hpp"
#include "Classes/Presentation/ViewControllers/BaseTableViewController.hpp"
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"
#include "Classes/Support/DisposeBagImpl.hpp"
#include "Kit/UI/Views/View.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// What a module's presenter looks like to its view controller: held by the bag, holding the view
// weakly.
struct Presenter {
    // Weak so the cycle controller, bag, presenter, controller can break: the release test only
    // passes because this back reference does not own the controller.
    std::weak_ptr<BaseViewController> view;
};

}

class BaseViewControllerTest : public ControllerTest { };

TEST_F(BaseViewControllerTest, AViewDidLoadClosureSetBeforeLoadingRunsOnceWithTheViewLoaded)
{
    auto controller = std::make_shared<BaseViewController>();
    int calls = 0;
    bool loadedWhenCalled = false;
    // The closure is set before the view exists, so it must fire during the load that show()
    // triggers, with isViewLoaded() already true.
    controller->setOnViewDidLoad([&] {
        ++calls;
        loadedWhenCalled = controller->isViewLoaded();
    });
    auto window = show(controller);
    // Asking for the view again must not load or notify a second time, so calls stays at 1.
    controller->view();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(loadedWhenCalled);
}

TEST_F(BaseViewControllerTest, AClosureSetAfterAnEventWaitsForTheNextOne)
{
    auto controller = std::make_shared<BaseViewController>();
    // The controller has already appeared before any closure is set, so the earlier events are not
    // replayed and the log starts empty.
    auto window = show(controller);
    std::vector<std::string> events;
    controller->setOnViewWillAppear([&] { events.push_back("willAppear"); });
    controller->setOnViewDidAppear([&] { events.push_back("didAppear"); });
    controller->setOnViewWillDisappear([&] { events.push_back("willDisappear"); });
    controller->setOnViewDidDisappear([&] { events.push_back("didDisappear"); });
    EXPECT_TRUE(events.empty());

    auto cover = std::make_shared<ViewController>();
    // Full screen, because a full-screen cover makes the presenter disappear; a sheet would leave
    // it on screen and send it nothing.
    cover->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    // Unanimated present and dismiss deliver their events at once, without advancing the clock.
    controller->present(cover, false);
    cover->dismiss(false);
    EXPECT_EQ(events, (std::vector<std::string> { "willDisappear", "didDisappear", "willAppear", "didAppear" }));

    // An empty closure clears the slot, so the second round logs willDisappear, didDisappear and
    // willAppear, and no didAppear.
    controller->setOnViewDidAppear({});
    controller->present(cover, false);
    cover->dismiss(false);
    EXPECT_EQ(events.back(), "willAppear") << "a cleared closure is not called";
}

TEST_F(BaseViewControllerTest, ReleasingTheControllerReleasesWhatItsBagHolds)
{
    auto controller = std::make_shared<BaseViewController>();
    auto presenter = std::make_shared<Presenter>();
    presenter->view = controller;
    std::weak_ptr<Presenter> watch = presenter;
    controller->add(presenter);
    // The bag keeps duplicates, so two entries refer to one presenter.
    controller->add(presenter);
    // The cast reaches the concrete bag's disposables(); ASSERT stops the test if the bag has
    // another type.
    auto* bag = dynamic_cast<DisposeBagImpl*>(controller->disposeBag().get());
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->disposables().size(), 2u) << "the same object added twice is held twice";
    // From here only the bag's two references keep the presenter alive.
    presenter.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->view.lock(), controller);

    // Dropping the last controller reference frees its bag, and with it the presenter.
    controller.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(BaseViewControllerTest, TheTabBarBaseRunsItsClosuresAndForwardsToTheSelectedTab)
{
    auto tabs = std::make_shared<BaseTabBarViewController>();
    auto first = std::make_shared<BaseViewController>();
    std::vector<std::string> events;
    tabs->setOnViewDidLoad([&] { events.push_back("tabs.load"); });
    tabs->setOnViewDidAppear([&] { events.push_back("tabs.didAppear"); });
    first->setOnViewDidAppear([&] { events.push_back("first.didAppear"); });
    tabs->setViewControllers({ first });
    auto window = show(tabs);
    // Only tabs has a load closure, so first's load leaves no entry; the tab bar's own didAppear
    // comes before the selected tab's.
    EXPECT_EQ(events, (std::vector<std::string> { "tabs.load", "tabs.didAppear", "first.didAppear" }));
}

TEST_F(BaseViewControllerTest, TheTableAndCollectionBasesServeTheirOwnViews)
{
    auto table = std::make_shared<BaseTableViewController>();
    int loads = 0;
    table->setOnViewDidLoad([&] { ++loads; });
    // Reaching tableView() loads the view, which is why loads is 1 without showing the table.
    EXPECT_EQ(table->tableView()->style(), TableView::Style::plain);
    EXPECT_EQ(table->tableView()->dataSource(), std::dynamic_pointer_cast<TableViewDataSource>(table));
    EXPECT_EQ(table->tableView()->delegate(), std::dynamic_pointer_cast<TableViewDelegate>(table));
    EXPECT_EQ(loads, 1);

    auto collection = std::make_shared<BaseCollectionViewController>();
    EXPECT_EQ(collection->collectionView()->dataSource(), std::dynamic_pointer_cast<CollectionViewDataSource>(collection));
    std::weak_ptr<BaseTableViewController> watch = table;
    // The table view's data source and delegate point back at the controller, so the controller
    // can go when the last strong pointer drops.
    table.reset();
    EXPECT_TRUE(watch.expired()) << "the table holds its controller weakly";
}

TEST_F(BaseViewControllerTest, TheUnsupportedInitialisersEndTheProgram)
{
    // EXPECT_DEATH runs the statement in a child process and passes only if it dies with output
    // matching the given pattern.
    EXPECT_DEATH(BaseTableViewController(TableView::Style::grouped), "Duvik/BaseTableViewController");
    EXPECT_DEATH(BaseTableViewController("Settings", nullptr), "Duvik/BaseTableViewController");
    EXPECT_DEATH(BaseCollectionViewController(CollectionViewFlowLayout {}), "Duvik/BaseCollectionViewController");
}
