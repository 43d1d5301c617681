#pragma once

#include "Classes/Presentation/Modules/Settings/OtherApp.hpp"
#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <vector>

namespace kit {
class Coder;
class Label;
class ScrollView;
class StackView;
}

// A horizontally scrolling strip of the publisher's other applications: one tile per application,
// its rounded icon over its name; a tap on the icon opens the application's store page outside
// this application. The tiles are built once, with the strip; 0.3 s later the scroll view's
// content is sized to the laid-out tiles. Views are made with create(), since laying the strip out
// needs references of itself. Thread-bound to the main thread.
class AppsView final : public kit::View {
public:
    static constexpr double tileWidth = 80;
    static constexpr double tileHeight = 120;
    static constexpr double iconCornerRadius = 20;
    static constexpr double nameTop = 85;
    static constexpr double nameHeight = 38;
    static constexpr double nameFontSize = 15;
    static constexpr double tileSpacing = 20;
    static constexpr double leadingInset = 10;
    static constexpr double contentHeight = 140;
    static constexpr double contentSizeDelaySeconds = 0.3;

    // The strip over the bundle's other applications (otherApps()), or over the given ones.
    static std::shared_ptr<AppsView> create(kit::Rect frame);
    static std::shared_ptr<AppsView> create(kit::Rect frame, std::vector<OtherApp> apps);

    // Use create(): the strip is empty until it is set up.
    AppsView(kit::Rect frame, std::vector<OtherApp> apps);
    // The strip is made in code only; a storyboard asking for it is a programming error.
    explicit AppsView(const kit::Coder& coder);

    std::string className() const override { return "AppsView"; }

    const std::shared_ptr<kit::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<kit::StackView>& stackView() const { return m_stackView; }
    const std::vector<OtherApp>& apps() const { return m_apps; }

    // Opens the application's store page; a link that is not a valid address does nothing.
    static void openLink(const OtherApp& app);

private:
    static double nameHeightShown(const kit::Label& name);
    void setupViews();
    std::vector<std::shared_ptr<kit::View>> makeAppViews();
    std::shared_ptr<kit::View> makeAppView(const OtherApp& app);

    std::shared_ptr<kit::ScrollView> m_scrollView;
    const std::shared_ptr<kit::StackView> m_stackView;
    const std::vector<OtherApp> m_apps;
};
