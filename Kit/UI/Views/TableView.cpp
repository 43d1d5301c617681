/*
 * Builds a table's content from its data source and delegate and places it as stacked subviews
 * inside the scroll view. reloadData tears down the current sections, pooling cells by identifier,
 * and then asks the data source for every section and row at once, creating a cell for each row.
 * placeContent stacks table header, section headers, rows, section footers and table footer from y
 * = 0 and sets the content size to the total. layoutSubviews loads on its first pass and only
 * repositions afterwards. Selection is one optional index path kept in step with the cells'
 * selected flags.
 */
#include "Kit/UI/Views/TableView.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TableViewDataSource.hpp"
#include "Kit/UI/Views/TableViewDelegate.hpp"
#include "Kit/UI/Views/TableViewHeaderFooterView.hpp"

#include <algorithm>

namespace kit {

TableView::TableView(Rect frame, Style style)
    : ScrollView(frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == Style::plain ? 28 : 38)
    , m_sectionFooterHeight(style == Style::plain ? 28 : 18)
{
}

void TableView::registerCell(const std::string& identifier, CellFactory factory)
{
    // An empty factory unregisters the identifier, though cells already pooled under it can still
    // be dequeued.
    if (factory)
        m_factories[identifier] = std::move(factory);
    else
        m_factories.erase(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    // Pooled cells come out oldest first and are prepared for reuse; a fresh cell from a factory
    // is not.
    if (auto pooled = m_reusePool.find(identifier); pooled != m_reusePool.end() && !pooled->second.empty()) {
        auto cell = pooled->second.front();
        pooled->second.erase(pooled->second.begin());
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end())
        return nullptr;
    auto cell = factory->second();
    if (!cell)
        fatalError("the cell factory for \"" + identifier + "\" made no cell", "Kit/TableView");
    // The stamped identifier is what lets takeDownContent pool the cell later.
    cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath)
{
    // Requires a registered factory even when the pool could serve the request, and aborts
    // otherwise.
    if (!m_factories.contains(identifier))
        fatalError("unable to dequeue a cell with identifier \"" + identifier + "\" for " + indexPath.description() + ": no cell class is registered for it", "Kit/TableView");
    return dequeueReusableCell(identifier);
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    // Before the first load, placement waits for layoutSubviews.
    if (m_loaded)
        placeContent();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    if (m_loaded)
        placeContent();
}

// Cells go to the reuse pool (those without an identifier cannot be asked for again and are let
// go); section views are simply removed.
void TableView::takeDownContent()
{
    for (auto& section : m_sections) {
        for (auto* view : { &section.header, &section.footer }) {
            if (*view)
                (*view)->removeFromSuperview();
        }
        for (auto& row : section.rows) {
            row.cell->removeFromSuperview();
            // Cleared on the way to the pool so a reused cell never comes back selected.
            row.cell->setSelected(false);
            if (!row.cell->reuseIdentifier().empty())
                m_reusePool[row.cell->reuseIdentifier()].push_back(row.cell);
        }
    }
    m_sections.clear();
}

void TableView::reloadData()
{
    takeDownContent();
    // Dropped because after reloading the old index path may name a different row.
    m_selectedRow.reset();
    m_loaded = true;
    // Data source and delegate callbacks may drop the last outside reference to the table; this
    // strong reference keeps it alive through the load.
    auto keepAlive = shared_from_this();
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    if (dataSource) {
        // A negative section count is read as zero, as are negative row counts below.
        int sections = std::max(0, dataSource->numberOfSections(*this));
        for (int section = 0; section < sections; ++section)
            m_sections.push_back(loadSection(*dataSource, delegate.get(), section));
    }
    placeContent();
}

TableView::Section TableView::loadSection(TableViewDataSource& dataSource, TableViewDelegate* delegate, int section)
{
    Section result;
    // A delegate's header view wins; otherwise a non-empty title from the data source becomes one.
    result.header = delegate ? delegate->viewForHeaderInSection(*this, section) : nullptr;
    if (!result.header)
        result.header = makeTitleView(dataSource.titleForHeaderInSection(*this, section), TitleKind::header);
    auto headerHeight = delegate ? delegate->heightForHeaderInSection(*this, section) : std::nullopt;
    // A delegate height applies even with no header view, leaving an empty gap; without one, the
    // default height is used only when there is a view, else zero.
    result.headerHeight = headerHeight.value_or(result.header ? m_sectionHeaderHeight : 0);

    int rows = std::max(0, dataSource.numberOfRowsInSection(*this, section));
    for (int index = 0; index < rows; ++index) {
        IndexPath indexPath(index, section);
        auto cell = dataSource.cellForRowAt(*this, indexPath);
        if (!cell)
            fatalError("the data source gave no cell for " + indexPath.description(), "Kit/TableView");
        auto height = delegate ? delegate->heightForRowAt(*this, indexPath) : std::nullopt;
        // Heights are floored at zero; the empty braces are the row frame, which placeContent
        // fills in.
        result.rows.push_back({ std::move(cell), std::max(0.0, height.value_or(m_rowHeight)), {} });
    }

    result.footer = delegate ? delegate->viewForFooterInSection(*this, section) : nullptr;
    if (!result.footer)
        result.footer = makeTitleView(dataSource.titleForFooterInSection(*this, section), TitleKind::footer);
    auto footerHeight = delegate ? delegate->heightForFooterInSection(*this, section) : std::nullopt;
    result.footerHeight = footerHeight.value_or(result.footer ? m_sectionFooterHeight : 0);
    return result;
}

// As the platform's table does, a section's title shows in capitals whatever case the data source
// wrote it in, so headers written "General" and "OUR APPS" read alike; a footer keeps its case.
// Only ASCII letters change: the titles are the application's own words.
std::shared_ptr<View> TableView::makeTitleView(std::optional<std::string> title, TitleKind kind) const
{
    if (!title || title->empty())
        return nullptr;
    std::string shown = *title;
    if (kind == TitleKind::header)
        std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c); });
    auto view = std::make_shared<TableViewHeaderFooterView>();
    view->textLabel()->setText(shown);
    return view;
}

void TableView::place(const std::shared_ptr<View>& view, Rect frame)
{
    if (!view)
        return;
    if (view->superview().get() != this)
        addSubview(view);
    view->setFrame(frame);
    // Cells and section views are laid out at once, so their content is where it will be drawn.
    view->layoutSubviews();
}

void TableView::placeContent()
{
    double width = bounds().width();
    double y = 0;
    if (m_tableHeaderView) {
        // Table header and footer keep their own heights and are stretched to the table's width,
        // but they are not laid out here as cells are.
        m_tableHeaderView->setFrame(Rect::make(0, y, width, m_tableHeaderView->bounds().height()));
        y += m_tableHeaderView->bounds().height();
    }
    for (auto& section : m_sections) {
        section.headerFrame = Rect::make(0, y, width, section.headerHeight);
        // The frame is recorded even at zero height, so rectForHeader still gives the section's
        // position.
        if (section.headerHeight > 0)
            place(section.header, section.headerFrame);
        y += section.headerHeight;
        for (auto& row : section.rows) {
            row.frame = Rect::make(0, y, width, row.height);
            place(row.cell, row.frame);
            y += row.height;
        }
        section.footerFrame = Rect::make(0, y, width, section.footerHeight);
        if (section.footerHeight > 0)
            place(section.footer, section.footerFrame);
        y += section.footerHeight;
    }
    if (m_tableFooterView) {
        m_tableFooterView->setFrame(Rect::make(0, y, width, m_tableFooterView->bounds().height()));
        y += m_tableFooterView->bounds().height();
    }
    // A 100-tall table header plus one section with a 28 header, two 44 rows and a 28 footer gives
    // a content height of 100 + 28 + 88 + 28 = 244.
    setContentSize({ width, y });
}

void TableView::layoutSubviews()
{
    if (!m_loaded)
        reloadData();
    else
        placeContent();
}

int TableView::numberOfRows(int section) const
{
    return section >= 0 && section < numberOfSections() ? int(m_sections[size_t(section)].rows.size()) : 0;
}

const TableView::Row* TableView::row(const IndexPath& indexPath) const
{
    // An out-of-range section makes numberOfRows return 0, so every row index is rejected.
    if (indexPath.row() < 0 || indexPath.row() >= numberOfRows(indexPath.section()))
        return nullptr;
    return &m_sections[size_t(indexPath.section())].rows[size_t(indexPath.row())];
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) const
{
    auto found = row(indexPath);
    return found ? found->cell : nullptr;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& section : m_sections) {
        // Every loaded cell is returned, whether or not it lies inside the visible bounds.
        for (auto& entry : section.rows)
            cells.push_back(entry.cell);
    }
    return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (size_t section = 0; section < m_sections.size(); ++section) {
        auto& rows = m_sections[section].rows;
        for (size_t index = 0; index < rows.size(); ++index) {
            // Matched by identity in a linear scan over all rows.
            if (rows[index].cell.get() == &cell)
                return IndexPath(int(index), int(section));
        }
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerView(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[size_t(section)].header : nullptr;
}

std::shared_ptr<View> TableView::footerView(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[size_t(section)].footer : nullptr;
}

Rect TableView::rectForRow(const IndexPath& indexPath) const
{
    auto found = row(indexPath);
    return found ? found->frame : Rect {};
}

Rect TableView::rectForHeader(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[size_t(section)].headerFrame : Rect {};
}

Rect TableView::rectForFooter(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_sections[size_t(section)].footerFrame : Rect {};
}

void TableView::selectRow(std::optional<IndexPath> indexPath, bool)
{
    // The animated flag is unused. The old cell is cleared first, so an index path with no row
    // leaves nothing selected.
    if (m_selectedRow) {
        if (auto cell = cellForRow(*m_selectedRow))
            cell->setSelected(false);
    }
    m_selectedRow.reset();
    if (indexPath && row(*indexPath)) {
        m_selectedRow = indexPath;
        cellForRow(*indexPath)->setSelected(true);
    }
}

void TableView::deselectRow(const IndexPath& indexPath, bool)
{
    // Only the selected row can be deselected; any other index path does nothing.
    if (m_selectedRow != indexPath)
        return;
    if (auto cell = cellForRow(indexPath))
        cell->setSelected(false);
    m_selectedRow.reset();
}

bool TableView::userSelectRow(const IndexPath& indexPath)
{
    if (!m_allowsSelection || !row(indexPath))
        return false;
    // Delegate callbacks may release the table; this keeps it alive until they return.
    auto keepAlive = shared_from_this();
    // A row tapped again while selected is reported again, as on the platform.
    auto previous = m_selectedRow;
    selectRow(indexPath);
    auto delegate = m_delegate.lock();
    // Deselection is reported only for a different previous row, and before the selection; the
    // same row tapped again gives only didSelectRowAt.
    if (delegate && previous && *previous != indexPath)
        delegate->didDeselectRowAt(*this, *previous);
    if (delegate)
        delegate->didSelectRowAt(*this, indexPath);
    return true;
}

}
