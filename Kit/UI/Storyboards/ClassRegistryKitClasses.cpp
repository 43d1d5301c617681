#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/Control.hpp"
#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/ScrollView.hpp"
#include "Kit/UI/Views/StackView.hpp"
#include "Kit/UI/Views/TableView.hpp"

namespace kit {

// Kit's classes that a storyboard may name, in one place so that nothing depends on the order in
// which static objects come into being.
void ClassRegistry::registerKitClasses()
{
    registerView<View>("View");
    registerView<Control>("Control");
    registerView("Button", [](const StoryboardCoder& coder) -> std::shared_ptr<View> {
        // A button's type is fixed when it is made, so the factory reads it from the coder.
        auto type = coder.string("buttonType") == "system" ? Button::Type::system : Button::Type::custom;
        return std::make_shared<Button>(type);
    });
    registerView<Label>("Label");
    registerView<ImageView>("ImageView");
    registerView<ScrollView>("ScrollView");
    registerView<StackView>("StackView");
    registerView("TableView", [](const StoryboardCoder& coder) -> std::shared_ptr<View> {
        auto style = coder.string("style");
        auto tableStyle = style == "grouped" ? TableView::Style::grouped : style == "insetGrouped" ? TableView::Style::insetGrouped : TableView::Style::plain;
        return std::make_shared<TableView>(Rect {}, tableStyle);
    });
    registerView<CollectionView>("CollectionView");
    registerViewController<ViewController>("ViewController");
}

}
