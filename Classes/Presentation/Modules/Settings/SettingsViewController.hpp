#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsViewInput.hpp"
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"
#include "Kit/UI/Views/TableViewDelegate.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Coder;
class TableView;
class TableViewCell;
}

class AppsView;
class TableViewDataSource;
struct SettingsCellModel;

// The settings screen: a fixed table of links, the support address, the strip of other
// applications, the version and build, and "Rate Us", under a navigation bar whose "Done" button
// dismisses the presented screen. The presenter fills it through SettingsViewInput and hears of
// row taps through onSelectItem. The table's data source is the data-source toolkit's adapter over
// the items, which this controller keeps (the table holds it weakly); the controller is the
// table's delegate. Made from the "Settings" storyboard. Thread-bound to the main thread.
class SettingsViewController final : public BaseViewController, public SettingsViewInput, public kit::TableViewDelegate {
public:
    static constexpr const char* cellIdentifier = "SettingsCell";
    // The strip's row has a reuse identifier of its own, so that a cell holding the strip is never
    // handed to a text row.
    static constexpr const char* appsCellIdentifier = "SettingsAppsCell";
    static constexpr const char* appsSectionTitle = "OUR APPS";
    static constexpr double rowHeight = 44;
    static constexpr double appsRowHeight = 140;
    static constexpr double sectionHeaderHeight = 30;
    static constexpr double appViewAttachDelaySeconds = 0.1;

    SettingsViewController();
    explicit SettingsViewController(const kit::Coder& coder);
    ~SettingsViewController() override;
    std::string className() const override { return "SettingsViewController"; }

    // Registers the class and its outlet for storyboards.
    static void registerClass();

    // SettingsViewInput.
    void setOnViewDidLoad(Closure closure) override { ViewLifecycleHooks::setOnViewDidLoad(std::move(closure)); }
    void setOnSelectItem(SelectItem closure) override { m_onSelectItem = std::move(closure); }
    void configureView() override;
    void setNavigationTitle(std::string title) override;
    void setItems(std::vector<SettingsSection> items) override;
    void reloadTable() override;

    const SelectItem& onSelectItem() const { return m_onSelectItem; }
    const std::vector<SettingsSection>& items() const { return m_items; }
    const std::shared_ptr<AppsView>& appView() const { return m_appView; }

    // The "Done" button's action.
    void closeView();

    // kit::TableViewDelegate.
    std::optional<double> heightForRowAt(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::TableView& tableView, int section) override;
    void didSelectRowAt(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    // Outlet.
    std::weak_ptr<kit::TableView> tableView;

private:
    std::shared_ptr<kit::TableView> connectedTableView() const;
    bool isAppsSection(int section) const;
    std::shared_ptr<TableViewDataSource> makeDataSource() const;
    // Text, detail, accessory and no image; the text rows add their colour, the strip's row none.
    static void configureCell(const SettingsCellModel& model, kit::TableViewCell& cell);
    static void configureAppsCell(kit::TableViewCell& cell, std::weak_ptr<AppsView> strip);

    std::vector<SettingsSection> m_items;
    const std::shared_ptr<AppsView> m_appView;
    SelectItem m_onSelectItem;
    const std::shared_ptr<TableViewDataSource> m_dataSource;
};
