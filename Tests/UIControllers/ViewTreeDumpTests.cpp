/*
 * Builds a small scene and checks that ViewTreeDump::dump turns the window's view tree into
 * exactly the JSON expected. The scene is a navigation controller around a titled view controller
 * with a Done bar item and one transformed subview, with an alert presented over it. Each node
 * carries class, frame, hidden, alpha, tag and angle, plus extras for its class, and lists its
 * children in order.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <numbers>

using namespace kit;
using namespace kit::testing;

class ViewTreeDumpTest : public ControllerTest { };

TEST_F(ViewTreeDumpTest, ASmallSceneDumpsAsExpected)
{
    auto settings = std::make_shared<ViewController>();
    settings->setTitle("Settings");
    settings->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>("Done", BarButtonItem::Style::done));
    auto pip = std::make_shared<View>(Rect::make(10, 20, 100, 50));
    pip->setIdentifier("pipView");
    pip->setTag(3);
    pip->setAlpha(0.5);
    // The 100×50 frame centred at (60, 45) keeps its centre when turned a quarter, so its bounding
    // frame becomes 50×100 at (35, -5), which is what the expected JSON shows with angle 90.
    pip->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    settings->view()->addSubview(pip);
    auto navigation = std::make_shared<NavigationController>(settings);
    auto window = show(navigation);
    auto alert = std::make_shared<AlertController>("Camera", "Denied", AlertController::Style::alert);
    alert->addAction(AlertAction("OK", AlertAction::Style::cancel));
    // Once presented, the alert view becomes the window's second child, after the navigation
    // controller's view.
    settings->present(alert, false);

    auto expected = nlohmann::json::parse(R"({
      "class": "Window", "frame": [0, 0, 390, 844], "hidden": false, "alpha": 1, "tag": 0, "angle": 0,
      "children": [
        { "class": "View", "frame": [0, 0, 390, 844], "hidden": false, "alpha": 1, "tag": 0, "angle": 0,
          "children": [
            { "class": "View", "frame": [0, 0, 390, 844], "hidden": false, "alpha": 1, "tag": 0, "angle": 0,
              "children": [
                { "class": "View", "identifier": "pipView", "frame": [35, -5, 50, 100], "hidden": false, "alpha": 0.5,
                  "tag": 3, "angle": 90, "children": [] }
              ] },
            { "class": "NavigationBar", "frame": [0, 47, 390, 44], "hidden": false, "alpha": 1, "tag": 0, "angle": 0,
              "title": "Settings", "rightItem": "Done", "shadow": true, "children": [] }
          ] },
        { "class": "AlertView", "frame": [0, 0, 390, 844], "hidden": false, "alpha": 1, "tag": 0, "angle": 0,
          "title": "Camera", "message": "Denied", "actions": ["OK"], "children": [] }
      ]
    })");
    auto dump = ViewTreeDump::dump(*window);
    EXPECT_EQ(dump, expected) << dump.dump(2);
    // JSON equality above ignores key order, so the serialized strings are also compared to check
    // that the text comes out in one order.
    EXPECT_EQ(dump.dump(), expected.dump()) << "keys come out in one order";
}
