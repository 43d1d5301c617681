#pragma once

#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/Views/ScrollView.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kit {

class TableViewDataSource;
class TableViewDelegate;

// A list of rows in sections. Tables here are short, so every row is made and laid out at once,
// top to bottom: the table header view, then per section its header, rows and footer, then the
// table footer view; contentSize covers them all. The table loads on its first layout or on
// reloadData. Data source and delegate are held weakly: the table does not own them.
//
// Heights: a row is the delegate's height or rowHeight. A section header or footer is the
// delegate's height, else sectionHeaderHeight / sectionFooterHeight when the section has a view or
// a non-empty title for it, else nothing.
//
// Reuse: reloadData takes every cell down into a pool by reuse identifier; dequeueReusableCell
// hands a pooled cell out again (after prepareForReuse) or makes one from the class registered
// for the identifier. Thread-bound to the main thread.
class TableView : public ScrollView {
public:
    enum class Style { plain, grouped, insetGrouped };
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    explicit TableView(Rect frame = {}, Style style = Style::plain);

    std::string className() const override { return "TableView"; }
    Style style() const { return m_style; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Cell classes by reuse identifier: a factory, or a TableViewCell subclass made with
    // (Style::defaultStyle, identifier) when it has that constructor, else with no arguments.
    void registerCell(const std::string& identifier, CellFactory factory);
    template<typename Cell>
    void registerCell(const std::string& identifier)
    {
        static_assert(std::is_base_of_v<TableViewCell, Cell>);
        registerCell(identifier, [identifier]() -> std::shared_ptr<TableViewCell> {
            if constexpr (std::is_constructible_v<Cell, TableViewCell::Style, std::string>)
                return std::make_shared<Cell>(TableViewCell::Style::defaultStyle, identifier);
            else
                return std::make_shared<Cell>();
        });
    }
    // A pooled or newly made cell; null when none is pooled and nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // As above, but the identifier must be registered: dequeuing an unregistered one is a
    // programming error and ends the program.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    // Asks the data source and the delegate again for everything, and clears the selection.
    void reloadData();

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(double height) { m_estimatedRowHeight = height; } // kept for storyboards; every row is measured anyway
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // What was loaded.
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::shared_ptr<View> headerView(int section) const;
    std::shared_ptr<View> footerView(int section) const;
    Rect rectForRow(const IndexPath& indexPath) const;
    Rect rectForHeader(int section) const;
    Rect rectForFooter(int section) const;

    // Selection made by code: the delegate is not told, as on the platform.
    void selectRow(std::optional<IndexPath> indexPath, bool animated = false);
    void deselectRow(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selectedRow; }
    // A tap on a row by the user: deselects the previous row and selects this one, telling the
    // delegate of both. False when selection is off or there is no such row.
    bool userSelectRow(const IndexPath& indexPath);

    void layoutSubviews() override;

private:
    struct Row {
        std::shared_ptr<TableViewCell> cell;
        double height = 0;
        Rect frame;
    };
    struct Section {
        std::shared_ptr<View> header;
        double headerHeight = 0;
        Rect headerFrame;
        std::vector<Row> rows;
        std::shared_ptr<View> footer;
        double footerHeight = 0;
        Rect footerFrame;
    };

    void takeDownContent();
    Section loadSection(TableViewDataSource& dataSource, TableViewDelegate* delegate, int section);
    enum class TitleKind { header, footer };
    std::shared_ptr<View> makeTitleView(std::optional<std::string> title, TitleKind kind) const;
    void placeContent();
    void place(const std::shared_ptr<View>& view, Rect frame);
    const Row* row(const IndexPath& indexPath) const;

    Style m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusePool;
    std::vector<Section> m_sections;
    bool m_loaded { false };
    double m_rowHeight { 44 };
    double m_estimatedRowHeight { 0 };
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    bool m_allowsSelection { true };
    std::optional<IndexPath> m_selectedRow;
};

}
