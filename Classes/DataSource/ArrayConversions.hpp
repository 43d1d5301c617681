#pragma once

#include "Classes/DataSource/DataSource.hpp"
#include "Classes/DataSource/Row.hpp"
#include "Classes/DataSource/Section.hpp"

#include <optional>
#include <string>
#include <vector>

// Shortcuts from a plain list of values to the data-source model: every value becomes a row with
// the one identifier, in order.

template<typename T>
std::vector<Row<T>> toDataSourceRows(const std::vector<T>& values, const std::string& rowIdentifier)
{
    std::vector<Row<T>> rows;
    rows.reserve(values.size());
    for (const T& value : values)
        rows.emplace_back(rowIdentifier, value);
    return rows;
}

// No footer, no closures.
template<typename T>
Section<T> toDataSourceSection(const std::vector<T>& values, const std::string& rowIdentifier, std::optional<std::string> title = std::nullopt)
{
    return Section<T>(std::move(title), std::nullopt, toDataSourceRows(values, rowIdentifier));
}

// One untitled section.
template<typename T>
DataSource toDataSource(const std::vector<T>& values, const std::string& rowIdentifier)
{
    return toDataSourceSection(values, rowIdentifier).toDataSource();
}
