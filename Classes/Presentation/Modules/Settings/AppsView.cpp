#include "Classes/Presentation/Modules/Settings/AppsView.hpp"

#include "Classes/Presentation/Modules/Settings/OtherApps.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/ScrollView.hpp"
#include "Kit/UI/Views/StackView.hpp"

#include <algorithm>

namespace {

std::shared_ptr<kit::StackView> makeStackView()
{
    auto stack = std::make_shared<kit::StackView>();
    stack->setAxis(kit::StackView::Axis::horizontal);
    stack->setDistribution(kit::StackView::Distribution::equalSpacing);
    stack->setAlignment(kit::StackView::Alignment::top);
    stack->setSpacing(AppsView::tileSpacing);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    return stack;
}

}

std::shared_ptr<AppsView> AppsView::create(kit::Rect frame)
{
    return create(frame, otherApps(kit::Bundle::main()));
}

std::shared_ptr<AppsView> AppsView::create(kit::Rect frame, std::vector<OtherApp> apps)
{
    auto view = std::make_shared<AppsView>(frame, std::move(apps));
    view->setupViews();
    return view;
}

AppsView::AppsView(kit::Rect frame, std::vector<OtherApp> apps)
    : kit::View(frame)
    , m_scrollView(std::make_shared<kit::ScrollView>())
    , m_stackView(makeStackView())
    , m_apps(std::move(apps))
{
    setIdentifier("appsView");
    m_scrollView->setIdentifier("appsScrollView");
    m_stackView->setIdentifier("appsStackView");
}

AppsView::AppsView(const kit::Coder&)
    : AppsView(kit::Rect {}, {})
{
    kit::fatalError("init(coder:) has not been implemented", "Duvik/AppsView");
}

void AppsView::setupViews()
{
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_scrollView);
    kit::LayoutConstraint::activate({
        m_scrollView->topAnchor().constraint(topAnchor()),
        m_scrollView->bottomAnchor().constraint(bottomAnchor()),
        m_scrollView->leftAnchor().constraint(leftAnchor()),
        m_scrollView->rightAnchor().constraint(rightAnchor()),
    });

    // Kit ties a scroll view's subviews to the scroll view's frame, not to its content: pinning the
    // stack's right edge to the scroll view's would squeeze the tiles into the visible width. Left
    // free, the stack takes its natural width (the tiles and their spacing), as it does inside the
    // platform's content area; the content size below covers it.
    m_scrollView->addSubview(m_stackView);
    kit::LayoutConstraint::activate({
        m_stackView->leftAnchor().constraint(m_scrollView->leftAnchor(), leadingInset),
        m_stackView->heightAnchor().constraint(tileHeight),
        m_stackView->centerYAnchor().constraint(m_scrollView->centerYAnchor()),
    });

    for (auto& tile : makeAppViews())
        m_stackView->addArrangedSubview(tile);

    kit::DispatchQueue::main()->asyncAfter(kit::Clock::seconds(contentSizeDelaySeconds), [weak = std::weak_ptr(std::static_pointer_cast<AppsView>(shared_from_this()))] {
        if (auto self = weak.lock())
            self->m_scrollView->setContentSize({ self->m_stackView->frame().width() + 2 * leadingInset, contentHeight });
    });
}

std::vector<std::shared_ptr<kit::View>> AppsView::makeAppViews()
{
    std::vector<std::shared_ptr<kit::View>> tiles;
    for (const OtherApp& app : m_apps)
        tiles.push_back(makeAppView(app));
    return tiles;
}

std::shared_ptr<kit::View> AppsView::makeAppView(const OtherApp& app)
{
    // Made at its final size, so the stack measures the tiles before the first layout pass.
    auto tile = std::make_shared<kit::View>(kit::Rect::make(0, 0, tileWidth, tileHeight));
    tile->setIdentifier(app.imageName);
    tile->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto icon = std::make_shared<kit::Button>(kit::Button::Type::custom, kit::Rect::make(0, 0, tileWidth, tileWidth));
    // The icon shows no words, so a script names it: the tile's name for its picture, "Icon" after.
    icon->setIdentifier(app.imageName + "Icon");
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    icon->layer().setCornerRadius(iconCornerRadius);
    icon->setClipsToBounds(true);
    icon->setImage(kit::ImageAssets::named(app.imageName, kit::Bundle::main()), kit::ControlState::normal);
    icon->imageView()->setContentMode(kit::ContentMode::scaleAspectFit);
    icon->addAction([app](kit::Control&) { openLink(app); }, kit::ControlEvent::touchUpInside);
    tile->addSubview(icon);

    auto name = std::make_shared<kit::Label>(kit::Rect::make(0, nameTop, tileWidth, nameHeight));
    name->setTranslatesAutoresizingMaskIntoConstraints(false);
    name->setFont(kit::Font::system(nameFontSize, kit::Font::Weight::regular));
    name->setText(app.name);
    name->setNumberOfLines(0);
    name->setTextAlignment(kit::TextAlignment::center);
    tile->addSubview(name);

    kit::LayoutConstraint::activate({
        tile->widthAnchor().constraint(tileWidth),
        tile->heightAnchor().constraint(tileHeight),
        icon->widthAnchor().constraint(tileWidth),
        icon->heightAnchor().constraint(tileWidth),
        icon->leftAnchor().constraint(tile->leftAnchor()),
        icon->topAnchor().constraint(tile->topAnchor()),
        name->topAnchor().constraint(tile->topAnchor(), nameTop),
        name->widthAnchor().constraint(tileWidth),
        name->heightAnchor().constraint(nameHeightShown(*name)),
    });
    return tile;
}

// A label centres its text in its height, so a one-line name in the full 38 points would sit lower
// than a two-line one beside it. The label hugs its text instead, up to 38 points, and every name's
// first line starts 85 points down.
double AppsView::nameHeightShown(const kit::Label& name)
{
    return std::min(nameHeight, name.sizeThatFits({ tileWidth, 10 * nameHeight }).height);
}

void AppsView::openLink(const OtherApp& app)
{
    if (auto url = kit::URL::fromString(app.link))
        kit::Application::shared().openURL(*url, {}, [](bool) {});
}
