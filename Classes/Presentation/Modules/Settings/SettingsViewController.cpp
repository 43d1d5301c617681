#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"

#include "Classes/DataSource/CellConfigurator.hpp"
#include "Classes/DataSource/TableViewDataSource.hpp"
#include "Classes/Presentation/Modules/Settings/AppsView.hpp"
#include "Classes/Presentation/Style/ColorFromRGBString.hpp"
#include "Classes/Presentation/Style/StyleNavigationBar.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

namespace {

constexpr const char* textColor = "65 82 91";
constexpr const char* rateUsColor = "44 181 232";
constexpr const char* rateUsTitle = "Rate Us";
// Row identifiers of the table's data source: they pick the configurator, and through it the cell.
constexpr const char* textRow = "SettingsRow";
constexpr const char* appsRow = "SettingsAppsRow";

using SettingsCellConfigurator = CellConfigurator<SettingsCellModel, kit::TableViewCell>;

std::shared_ptr<kit::TableViewCell> makeCell(const char* identifier)
{
    return std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::value1, identifier);
}

}

SettingsViewController::SettingsViewController()
    : m_appView(AppsView::create(kit::Rect {}))
    , m_dataSource(makeDataSource())
{
}

SettingsViewController::SettingsViewController(const kit::Coder& coder)
    : BaseViewController(coder)
    , m_appView(AppsView::create(kit::Rect {}))
    , m_dataSource(makeDataSource())
{
}

SettingsViewController::~SettingsViewController() = default;

// The configurators hold the strip weakly and nothing of the controller: the adapter keeps no part
// of the screen alive.
std::shared_ptr<TableViewDataSource> SettingsViewController::makeDataSource() const
{
    auto text = std::make_shared<SettingsCellConfigurator>(textRow, cellIdentifier,
        [](const SettingsCellModel& model, kit::TableViewCell& cell, const kit::IndexPath&) {
            configureCell(model, cell);
            cell.textLabel()->setTextColor(colorFromRGBString(model.title == rateUsTitle ? rateUsColor : textColor));
        });
    auto apps = std::make_shared<SettingsCellConfigurator>(appsRow, appsCellIdentifier,
        [strip = std::weak_ptr(m_appView)](const SettingsCellModel& model, kit::TableViewCell& cell, const kit::IndexPath&) {
            configureCell(model, cell);
            configureAppsCell(cell, strip);
        });
    auto dataSource = std::make_shared<TableViewDataSource>(DataSource(), std::vector<std::shared_ptr<CellConfiguratorType>> { text, apps });
    // Every section has rows and a title (the last one an empty title), and each is told.
    dataSource->setShowSectionTitles(true);
    dataSource->setPrepareCell([](kit::TableViewCell& cell, const kit::IndexPath&) { cell.setSelectionStyle(kit::TableViewCell::SelectionStyle::none); });
    return dataSource;
}

std::shared_ptr<kit::TableView> SettingsViewController::connectedTableView() const
{
    auto table = tableView.lock();
    if (!table)
        kit::fatalError("the table view outlet is not connected", "Duvik/SettingsViewController");
    return table;
}

void SettingsViewController::configureView()
{
    auto table = connectedTableView();
    table->setSectionHeaderHeight(sectionHeaderHeight);
    table->setRowHeight(45);
    // An empty footer, so that no separators are drawn under the last row.
    table->setTableFooterView(std::make_shared<kit::View>(kit::Rect {}));
    table->registerCell(cellIdentifier, [] { return makeCell(cellIdentifier); });
    table->registerCell(appsCellIdentifier, [] { return makeCell(appsCellIdentifier); });
    table->setDelegate(std::static_pointer_cast<SettingsViewController>(shared_from_this()));
    table->setDataSource(m_dataSource);

    styleNavigationBar(*this);
    auto done = std::make_shared<kit::BarButtonItem>("Done", kit::BarButtonItem::Style::plain);
    done->setTarget(std::weak_ptr(std::static_pointer_cast<SettingsViewController>(shared_from_this())), &SettingsViewController::closeView);
    done->setTintColor(colorFromRGBString(textColor));
    navigationItem()->setRightBarButtonItem(std::move(done));
}

void SettingsViewController::setNavigationTitle(std::string title)
{
    navigationItem()->setTitle(std::move(title));
}

void SettingsViewController::setItems(std::vector<SettingsSection> items)
{
    m_items = std::move(items);
    DataSource dataSource;
    for (const SettingsSection& section : m_items) {
        const char* identifier = section.title == appsSectionTitle ? appsRow : textRow;
        dataSource.appendSection(Section<SettingsCellModel>(section.title, std::nullopt, identifier, section.list));
    }
    m_dataSource->setDataSource(std::move(dataSource));
}

void SettingsViewController::reloadTable()
{
    connectedTableView()->reloadData();
}

void SettingsViewController::closeView()
{
    dismiss(true);
}

bool SettingsViewController::isAppsSection(int section) const
{
    return section >= 0 && size_t(section) < m_items.size() && m_items[size_t(section)].title == appsSectionTitle;
}

std::optional<double> SettingsViewController::heightForRowAt(kit::TableView&, const kit::IndexPath& indexPath)
{
    return isAppsSection(indexPath.section()) ? appsRowHeight : rowHeight;
}

std::optional<double> SettingsViewController::heightForHeaderInSection(kit::TableView&, int)
{
    return sectionHeaderHeight;
}

void SettingsViewController::didSelectRowAt(kit::TableView&, const kit::IndexPath& indexPath)
{
    // A copy, so that a closure that replaces itself runs to its end.
    if (auto select = m_onSelectItem)
        select(indexPath);
}

void SettingsViewController::configureCell(const SettingsCellModel& model, kit::TableViewCell& cell)
{
    cell.textLabel()->setText(model.title);
    cell.detailTextLabel()->setText(model.detailTitle);
    cell.setAccessoryType(model.disclosure ? kit::TableViewCell::AccessoryType::disclosureIndicator : kit::TableViewCell::AccessoryType::none);
    cell.imageView()->setImage(nullptr);
}

// The strip joins the cell a moment after the cell is configured, once the table has laid the cell
// out, and takes the content view's frame; a content view that holds it already only passes on its
// new frame. Both are held weakly: a screen closed meanwhile needs nothing.
void SettingsViewController::configureAppsCell(kit::TableViewCell& cell, std::weak_ptr<AppsView> strip)
{
    auto weakCell = std::weak_ptr(std::static_pointer_cast<kit::TableViewCell>(cell.shared_from_this()));
    kit::DispatchQueue::main()->asyncAfter(kit::Clock::seconds(appViewAttachDelaySeconds), [weakCell, strip = std::move(strip)] {
        auto appsCell = weakCell.lock();
        auto appView = strip.lock();
        if (!appsCell || !appView)
            return;
        auto contentView = appsCell->contentView();
        appView->setFrame(contentView->frame());
        if (appView->superview() != contentView)
            contentView->addSubview(appView);
    });
}
