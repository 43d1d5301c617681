#pragma once

#include "Classes/DataSource/Row.hpp"
#include "Classes/DataSource/RowType.hpp"
#include "Classes/DataSource/Section.hpp"
#include "Classes/DataSource/SectionType.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <concepts>
#include <optional>

// What a list's data source answers: DataSource itself, and the table and collection adapters by
// forwarding to theirs. The typed requests are templates, which an abstract class cannot declare,
// so this is a concept; it checks them with one data type standing for any.
template<typename Source>
concept DataSourceType = requires(const Source& source, kit::IndexPath indexPath, int index) {
    { source.numberOfSections() } -> std::same_as<int>;
    { source.firstSection() } -> std::same_as<std::optional<SectionType>>;
    { source.lastSection() } -> std::same_as<std::optional<SectionType>>;
    { source.template sectionAtIndexPath<int>(indexPath) } -> std::same_as<Section<int>>;
    { source.sectionAtIndexPath(indexPath) } -> std::same_as<SectionType>;
    { source.template sectionAtIndex<int>(index) } -> std::same_as<Section<int>>;
    { source.sectionAtIndex(index) } -> std::same_as<SectionType>;
    { source.numberOfRowsInSection(index) } -> std::same_as<int>;
    { source.rowAtIndexPath(indexPath) } -> std::same_as<RowType>;
    { source.template rowAtIndexPath<int>(indexPath) } -> std::same_as<Row<int>>;
};
