#pragma once

#include "Classes/DataSource/DataTypeName.hpp"
#include "Classes/DataSource/Row.hpp"
#include "Kit/Foundation/FatalError.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DataSource;

// One section of a list: a title, a footer and rows of one data type, either stored or made on
// demand by two closures (a row count and a row creator). Never changes after construction.
// Copying copies the stored rows and shares the closures, so a closure that keeps state keeps one
// state for every copy.
//
// Thread contract: a value with no thread of its own; the closures run on the caller's thread.
template<typename T>
class Section {
public:
    using RowCreatorClosure = std::function<Row<T>(int row)>;
    using RowCountClosure = std::function<int()>;

    Section() = default;

    Section(std::optional<std::string> title, std::optional<std::string> footer, std::vector<Row<T>> rows)
        : m_rows(std::move(rows))
        , m_title(std::move(title))
        , m_footer(std::move(footer))
    {
    }

    // Every value becomes a row with the one identifier, in order.
    Section(std::optional<std::string> title, std::optional<std::string> footer, const std::string& rowIdentifier, const std::vector<T>& rows)
        : m_title(std::move(title))
        , m_footer(std::move(footer))
    {
        m_rows.reserve(rows.size());
        for (const T& value : rows)
            m_rows.emplace_back(rowIdentifier, value);
    }

    // Rows made on demand; both closures are required.
    Section(std::optional<std::string> title, std::optional<std::string> footer, RowCountClosure rowCountClosure, RowCreatorClosure rowCreatorClosure)
        : m_title(std::move(title))
        , m_footer(std::move(footer))
    {
        if (!rowCountClosure || !rowCreatorClosure)
            kit::fatalError("A section built from closures needs both a row count and a row creator closure", "Duvik/Section");
        m_rowCountClosure = std::make_shared<const RowCountClosure>(std::move(rowCountClosure));
        m_rowCreatorClosure = std::make_shared<const RowCreatorClosure>(std::move(rowCreatorClosure));
    }

    // The stored rows; empty for a section built from closures.
    const std::vector<Row<T>>& rows() const { return m_rows; }
    const std::optional<std::string>& title() const { return m_title; }
    const std::optional<std::string>& footer() const { return m_footer; }
    // Null when absent.
    const std::shared_ptr<const RowCreatorClosure>& rowCreatorClosure() const { return m_rowCreatorClosure; }
    const std::shared_ptr<const RowCountClosure>& rowCountClosure() const { return m_rowCountClosure; }

    bool hasTitle() const { return m_title && !m_title->empty(); }
    bool hasFooter() const { return m_footer && !m_footer->empty(); }

    // The count closure's answer when there is one (it may be anything, even below zero), else
    // the number of stored rows.
    int numberOfRows() const
    {
        if (m_rowCountClosure)
            return (*m_rowCountClosure)();
        return static_cast<int>(m_rows.size());
    }

    // The creator closure's row when there is one (the closure judges the index), else the stored
    // row, which must exist.
    Row<T> rowAtIndex(int row) const
    {
        if (m_rowCreatorClosure)
            return (*m_rowCreatorClosure)(row);
        if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
            kit::fatalError("Row index " + std::to_string(row) + " out of range (stored rows: " + std::to_string(m_rows.size()) + ")",
                "Duvik/Section");
        }
        return m_rows[static_cast<std::size_t>(row)];
    }

    // Typed; converts to RowType where a type-erased row is wanted.
    Row<T> operator[](int row) const { return rowAtIndex(row); }

    // A data source whose only section is this one; defined in DataSource.hpp.
    DataSource toDataSource() const;

private:
    std::vector<Row<T>> m_rows;
    std::optional<std::string> m_title;
    std::optional<std::string> m_footer;
    std::shared_ptr<const RowCreatorClosure> m_rowCreatorClosure;
    std::shared_ptr<const RowCountClosure> m_rowCountClosure;
};
