/*
 * Drives the presented settings screen from SettingsTest. It reads the table, the app strip and
 * the navigation bar back from ViewTreeDump JSON, taps rows and tiles through UserInput, and
 * checks which addresses reached the recording URL handler or what the console printed. Time only
 * moves when advanced by hand, so tests that need the strip call advanceAndLayOut after present.
 * The last tests cover release on close, building a module through the container, and the death of
 * an unregistered assembly.
 */
#include "Tests/Settings/SettingsTest.hpp"

#include "Classes/Presentation/Modules/Settings/AppsView.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsInteractor.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsRouter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/StackView.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// Empty subclass, so these TEST_F cases get their own fixture name over SettingsTest.
class SettingsScreenTest : public SettingsTest { };

// What a row of the table shows, read back from the dump.
struct ShownRow {
    std::string text;
    std::string detail;
    std::string accessory;
    nlohmann::json textColor;
    nlohmann::json frame;
};

// Takes the cell's first two Label nodes in depth-first order as title and detail, and the title
// label's colour. The accessory and frame come from the cell node itself. at() throws
// std::out_of_range if a cell dumps fewer than two labels.
ShownRow shown(const nlohmann::json& cell)
{
    auto labels = SettingsTest::nodes(cell, "Label");
    return { labels.at(0)["text"], labels.at(1)["text"], cell["accessoryType"], labels.at(0)["textColor"], cell["frame"] };
}

}

TEST_F(SettingsScreenTest, TheTableShowsItsSectionsTextsColoursAndHeights)
{
    present();
    auto dump = ViewTreeDump::dump(*table);

    // dumpedColor rounds each component over 255 as the dump does, so the JSON values compare
    // exactly.
    const auto text = dumpedColor(65, 82, 91);
    const auto rateUs = dumpedColor(44, 181, 232);
    const auto unset = ViewTreeDump::color(Color::black()); // a new cell's text colour
    // The y values add up from 0. The first header ends at 30, and rows at 30, 74 and 118 end at
    // 162. The next header ends at 192, where the 140-point apps row starts, and that row ends at
    // 332. A header runs to 362, rows at 362 and 406 end at 450, and the last header runs to 480,
    // where Rate Us sits.
    struct Expected {
        const char* text;
        const char* detail;
        const char* accessory;
        nlohmann::json textColor;
        double y;
        double height;
    };
    // Every section opens with a 30-point header, the untitled last one too.
    const Expected expected[] = {
        { "Privacy Policy", "", "disclosureIndicator", text, 30, 44 },
        { "Terms of use", "", "disclosureIndicator", text, 74, 44 },
        { "Support", "support@duvik.example.com", "none", text, 118, 44 },
        { "", "", "none", unset, 192, 140 },
        { "Version", "1.0", "none", text, 362, 44 },
        { "Build", "1", "none", text, 406, 44 },
        { "Rate Us", "", "none", rateUs, 480, 44 },
    };
    auto cells = nodes(dump, "TableViewCell");
    // On failure the whole dump is printed, indented, to show what was drawn instead.
    ASSERT_EQ(cells.size(), std::size(expected)) << dump.dump(2);
    for (size_t index = 0; index < cells.size(); ++index) {
        SCOPED_TRACE(expected[index].text);
        ShownRow row = shown(cells[index]);
        EXPECT_EQ(row.text, expected[index].text);
        EXPECT_EQ(row.detail, expected[index].detail);
        EXPECT_EQ(row.accessory, expected[index].accessory);
        EXPECT_EQ(row.textColor, expected[index].textColor);
        // The dump writes a frame as x, y, width, height, and each cell spans the full 390 points
        // from x 0.
        EXPECT_EQ(row.frame, nlohmann::json({ 0, expected[index].y, 390, expected[index].height }));
    }

    std::vector<std::string> headers;
    // Only three titles come back for four sections, so the untitled section's 30-point header is
    // checked through rectForHeader below.
    for (auto& header : nodes(dump, "TableViewHeaderFooterView")) {
        EXPECT_EQ(header["frame"][3], 30);
        headers.push_back(nodes(header, "Label").at(0)["text"]);
    }
    EXPECT_EQ(headers, (std::vector<std::string> { "GENERAL", "OUR APPS", "ABOUT" })) << "one casing, as the table shows titles";
    EXPECT_EQ(table->rectForHeader(3).height(), 30) << "the untitled section keeps its header's height";

    // The bar is read from the window's dump, because the table's dump does not hold it.
    auto bar = nodes(ViewTreeDump::dump(*window), "NavigationBar").at(0);
    EXPECT_EQ(bar["title"], "Settings");
    EXPECT_EQ(bar["rightItem"], "Done");
    EXPECT_EQ(bar["titleColor"], text);
    auto done = settings->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(done->style(), BarButtonItem::Style::plain);
    EXPECT_EQ(ViewTreeDump::color(*done->tintColor()), text);
    // The streamed message is built only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(consoleLines().empty()) << consoleLines().front();
}

TEST_F(SettingsScreenTest, TheStripShowsTheElevenAppsInOrderAndScrollsToTheLast)
{
    present();
    const std::vector<std::string> names { "Tide Clock", "Pocket Loom", "Quiet Lens", "Paper Kite", "Morning Scale", "Night Metronome",
        "Glass Ruler", "Cloud Ledger", "Fern Journal", "Pixel Loupe", "Echo Tuner" };
    // IndexPath takes the row first and then the section: this is row 0 of section 1, the apps
    // row.
    auto appsCell = table->cellForRow(IndexPath(0, 1));
    ASSERT_TRUE(appsCell);
    EXPECT_TRUE(nodes(ViewTreeDump::dump(*appsCell), "AppsView").empty()) << "the strip joins its row a moment later";

    // The 0.3 seconds pass in two steps, each followed by a layout pass, as display passes would.
    // By the end the strip has joined its row and been sized.
    advanceAndLayOut(0.1);
    advanceAndLayOut(0.2);
    auto strips = nodes(ViewTreeDump::dump(*table), "AppsView");
    ASSERT_EQ(strips.size(), 1u);
    auto strip = strips[0];
    EXPECT_EQ(strip["frame"], nlohmann::json({ 0, 0, 390, 140 }));
    auto scroll = nodes(strip, "ScrollView").at(0);
    auto stack = nodes(strip, "StackView").at(0);
    // Eleven tiles sit at a 100-point pitch, each 80 wide, so the last spans 1000 to 1080 and sets
    // the stack's width. The stack is inset 10 points in the strip.
    EXPECT_EQ(stack["frame"], nlohmann::json({ 10, 10, 1080, 120 }));
    EXPECT_EQ(scroll["contentSize"], nlohmann::json({ 1100, 140 })) << "20 points past the stack, so the last tile scrolls fully into view";

    ASSERT_EQ(stack["children"].size(), names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        const nlohmann::json& tile = stack["children"][index];
        SCOPED_TRACE(names[index]);
        // The tile's identifier is its icon's image name, so the same string is checked against
        // the button's image.
        std::string imageName = tile["identifier"];
        EXPECT_EQ(tile["frame"], nlohmann::json({ 100 * index, 0, 80, 120 }));
        auto icon = nodes(tile, "Button").at(0);
        EXPECT_EQ(icon["frame"], nlohmann::json({ 0, 0, 80, 80 }));
        EXPECT_EQ(icon["image"], imageName) << "the icon asset of the app";
        auto name = tile["children"][1];
        EXPECT_EQ(name["class"], "Label");
        EXPECT_EQ(name["text"], names[index]);
        // The live label is fetched from the same index of the arranged subviews to measure its
        // fitting height. The name is subview 1 of its tile, and the icon is subview 0.
        auto label = std::dynamic_pointer_cast<Label>(settings->appView()->stackView()->arrangedSubviews()[index]->subviews()[1]);
        ASSERT_TRUE(label);
        // Every name's first line starts 85 points down: the label hugs its text (at most 38 points)
        // rather than centring one line where two would fit.
        double textHeight = label->sizeThatFits({ 80, 1000 }).height;
        EXPECT_EQ(name["frame"], nlohmann::json({ 0, 85, 80, std::min(38.0, textHeight) }));
        EXPECT_EQ(name["fontSize"], 15);
        EXPECT_EQ(name["numberOfLines"], 0);
    }
    // "Night Metronome" needs two lines at 80 points, and they fit the name's 38 points.
    auto longName = std::dynamic_pointer_cast<Label>(settings->appView()->stackView()->arrangedSubviews()[5]->subviews()[1]);
    ASSERT_TRUE(longName);
    double twoLines = longName->sizeThatFits({ 80, 1000 }).height;
    // Taller than one estimated line means the name wraps; the next check shows both lines fit the
    // 38-point cap.
    EXPECT_GT(twoLines, Label::estimatedLineHeight(longName->font()));
    EXPECT_LE(twoLines, 38);

    // The row configured again keeps one strip and passes on its frame.
    table->reloadData();
    // Lays out right after the reload so the row's cell is configured again before time moves on.
    window->layoutIfNeeded();
    advanceAndLayOut(0.1);
    auto again = nodes(ViewTreeDump::dump(*table), "AppsView");
    ASSERT_EQ(again.size(), 1u);
    // The same strip object, held by the view controller, now sits in the content view of the
    // row's current cell.
    EXPECT_EQ(settings->appView()->superview(), table->cellForRow(IndexPath(0, 1))->contentView());
}

TEST_F(SettingsScreenTest, EachRowDoesWhatItSays)
{
    present();
    struct Case {
        IndexPath row;
        const char* opens; // nullptr: prints "nothing"
    };
    const Case cases[] = {
        { IndexPath(0, 0), "https://duvik.example.com/privacy" },
        { IndexPath(1, 0), "https://duvik.example.com/terms" },
        { IndexPath(2, 0), "mailto:support@duvik.example.com" },
        { IndexPath(0, 1), nullptr },
        { IndexPath(0, 2), nullptr },
        { IndexPath(1, 2), nullptr },
        { IndexPath(0, 3), "https://apps.example.com/app/duvik/id000000001?action=write-review" },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.row.description());
        // Both records are cleared on each pass, so each check sees only this tap.
        opened.clear();
        console().clear();
        ASSERT_EQ(UserInput::tap(table->cellForRow(row.row)), UserInput::Outcome::delivered);
        if (row.opens) {
            EXPECT_EQ(opened, std::vector<std::string> { row.opens });
            EXPECT_TRUE(consoleLines().empty());
        } else {
            EXPECT_TRUE(opened.empty());
            // A row with no action prints "nothing" and opens no address.
            EXPECT_EQ(consoleLines(), std::vector<std::string> { "nothing" });
        }
        EXPECT_EQ(root->presentedViewController(), module.view) << "the screen stays";
    }
}

TEST_F(SettingsScreenTest, ATileOpensItsAppsStorePage)
{
    present();
    advanceAndLayOut(0.3);
    // Subview 0 of a tile is its icon button, the part that opens the page.
    auto first = std::dynamic_pointer_cast<Button>(settings->appView()->stackView()->arrangedSubviews()[0]->subviews()[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(UserInput::tap(first), UserInput::Outcome::delivered);
    EXPECT_EQ(opened, std::vector<std::string> { "https://apps.example.com/app/tide-clock/id000000011" });
}

// The last tiles are off screen until a finger drags the strip: it scrolls with the finger, not
// past its last tile, and the tile then answers a tap.
TEST_F(SettingsScreenTest, DraggingTheStripBringsTheLastTileIntoReach)
{
    present();
    advanceAndLayOut(0.1);
    advanceAndLayOut(0.4);
    auto scroll = settings->appView()->scrollView();
    auto last = settings->appView()->stackView()->arrangedSubviews().back()->subviews()[0];
    // "covered" means the tap, though sent, reached no tile, because the tile lies beyond the
    // strip's visible 390 points.
    EXPECT_EQ(UserInput::tap(last), UserInput::Outcome::covered) << "off screen, out of the finger's reach";

    // The offset follows the last translation. A drag of -300 in x leaves x at 300, and the 40
    // points in y are ignored.
    EXPECT_EQ(UserInput::pan(scroll, { { -100, 0 }, { -300, 40 } }), UserInput::Outcome::delivered);
    EXPECT_EQ(scroll->contentOffset().x, 300);
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the strip scrolls sideways only";
    EXPECT_EQ(UserInput::pan(scroll, { { -1000, 0 }, { -2000, 0 } }), UserInput::Outcome::delivered);
    // A drag that would reach 2000 stops at the content width less the visible width: 1100 - 390 =
    // 710.
    EXPECT_EQ(scroll->contentOffset().x, 1100 - 390) << "no further than the end of its content";

    // Lays out after scrolling, so the tile's on-screen place is current when the tap is
    // hit-tested.
    window->layoutIfNeeded();
    EXPECT_EQ(UserInput::tap(last), UserInput::Outcome::delivered);
    EXPECT_EQ(opened, std::vector<std::string> { "https://apps.example.com/app/echo-tuner/id000000021" });
}

TEST_F(SettingsScreenTest, ATileWithoutAValidAddressOrIconStillShowsItsNameAndOpensNothing)
{
    // Built on its own, not presented, from one item whose icon name and address are the last two
    // fields; the address does not parse.
    auto strip = AppsView::create(Rect::make(0, 0, 390, 140), { { "Broken App", "brokenapp", "not an address" } });
    auto tile = strip->stackView()->arrangedSubviews().at(0);
    auto icon = std::dynamic_pointer_cast<Button>(tile->subviews().at(0));
    auto name = std::dynamic_pointer_cast<Label>(tile->subviews().at(1));
    ASSERT_TRUE(icon && name);
    EXPECT_FALSE(icon->image(ControlState::normal));
    EXPECT_EQ(name->text(), "Broken App");
    // The button's action is fired directly, because the strip is in no window for a tap to reach.
    icon->sendActions(ControlEvent::touchUpInside);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(consoleLines().empty());
}

// Done is drawn at the bar's right end; the finger goes there. The module presented on its own may
// also be swiped away (the capture screen marks it modal in presentation, which a sheet's drag
// respects).
TEST_F(SettingsScreenTest, DoneOrASwipeDownDismissesTheScreenWithAnimation)
{
    // Each pass presents a fresh module, since the pass before dismissed it.
    for (bool swipe : { false, true }) {
        SCOPED_TRACE(swipe ? "swipe" : "Done");
        present();
        auto bar = std::dynamic_pointer_cast<NavigationController>(module.view)->navigationBar();
        auto sheet = module.view->view();
        if (swipe) {
            std::vector<Point> translations;
            for (int i = 1; i <= 8; ++i)
                translations.push_back({ 0, sheet->bounds().height() * 0.7 * i / 8 });
            EXPECT_EQ(UserInput::pan(sheet, translations, 0.05), UserInput::Outcome::delivered);
        } else {
            // A point 30 points in from the bar's right end at mid height, converted to window
            // coordinates (nullptr target).
            EXPECT_EQ(UserInput::tapAt(window, bar->convert(Point { bar->bounds().maxX() - 30, bar->bounds().midY() }, nullptr)), UserInput::Outcome::delivered);
        }
        EXPECT_TRUE(root->presentedViewController()) << "still on its way down";
        // Advancing by the transition duration lets the animated dismissal finish.
        advanceSeconds(ViewController::transitionDurationSeconds);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(SettingsScreenTest, ReleasingTheScreenReleasesItsPresenterInteractorAndRouter)
{
    present();
    auto presenter = std::dynamic_pointer_cast<SettingsPresenter>(module.input);
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->view(), std::static_pointer_cast<SettingsViewInput>(settings));
    std::weak_ptr<ViewController> weakView = module.view;
    std::weak_ptr<SettingsViewController> weakSettings = settings;
    std::weak_ptr<SettingsPresenter> weakPresenter = presenter;
    std::weak_ptr<SettingsInteractorProtocol> weakInteractor = presenter->interactor();
    std::weak_ptr<SettingsRouterProtocol> weakRouter = presenter->router();
    std::weak_ptr<AppsView> weakStrip = settings->appView();
    // Drops the test's own presenter pointer, so only references held by the module and its
    // objects remain.
    presenter.reset();

    // Closed before the strip joined its row and before its content was sized: what is still
    // scheduled keeps none of it.
    root->dismiss(false);
    // Clears every strong reference the fixture still holds, so each weak pointer below can only
    // expire if nothing else keeps its object.
    module = {};
    settings.reset();
    table.reset();
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(weakSettings.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(weakInteractor.expired());
    EXPECT_TRUE(weakRouter.expired());
    EXPECT_TRUE(weakStrip.expired());
    // Running the scheduled work afterwards must find nothing alive to act on and print nothing.
    advanceSeconds(1);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(SettingsScreenTest, EveryBuildMakesANewModuleOnTheOneContainer)
{
    auto first = build();
    auto second = build();
    EXPECT_NE(first.view, second.view);
    EXPECT_NE(first.input, second.input);
    // Reaches the router through the presenter of the first module to check what it was built
    // with.
    auto router = std::dynamic_pointer_cast<SettingsRouter>(std::dynamic_pointer_cast<SettingsPresenter>(first.input)->router());
    ASSERT_TRUE(router);
    EXPECT_EQ(router->container(), std::static_pointer_cast<ModuleResolver>(container));
    // The router's source controller is held weakly and locked here; it is the first view
    // controller inside the module's navigation controller.
    EXPECT_EQ(router->context().sourceViewController.lock(), std::dynamic_pointer_cast<NavigationController>(first.view)->viewControllers().front());
}

TEST(SettingsAssemblyDeathTest, ResolvingItUnregisteredEndsTheProgram)
{
    // A fresh container on which apply was never called for this assembly.
    auto container = DependencyContainer::create(std::make_shared<AssemblyFactory>());
    // The expected message is a regular expression, so the parentheses are escaped.
    EXPECT_DEATH(container->resolve<SettingsAssembly>(), "Assemblay 'SettingsAssembly' has't been registered, use 'apply\\( _:\\)' method");
}
