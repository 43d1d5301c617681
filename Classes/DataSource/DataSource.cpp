/*
 * Implements DataSource's out-of-line members: constructors from one section, from a list, or from
 * the joined sections of several data sources; range-checked lookups; walks over every row; and
 * edits to the section list. Lookups, setSection and removeSectionAtIndex go through
 * checkedSection, which ends the program with an out-of-range message. insertSection checks for
 * itself because it also accepts the end position. The row walks count through walkedRowCount, so
 * a negative closure count is fatal there, while debugDescription tolerates it.
 */
#include "Classes/DataSource/DataSource.hpp"

#include "Classes/DataSource/DataSourceType.hpp"

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// The source tag that every check in this file passes to kit::fatalError.
constexpr std::string_view source = "Duvik/DataSource";

std::string outOfRange(int index, int count)
{
    return "Section index " + std::to_string(index) + " out of range (sections: " + std::to_string(count) + ")";
}

}

DataSource::DataSource(SectionType section)
    : m_sections { std::move(section) }
{
}

DataSource::DataSource(std::vector<SectionType> sections)
    : m_sections(std::move(sections))
{
}

// Since SectionType copies share their section, the result shares sections with its inputs; for
// example, inputs of 2 and 3 sections give 5, in that order.
DataSource::DataSource(const std::vector<DataSource>& dataSources)
{
    for (const DataSource& dataSource : dataSources)
        m_sections.insert(m_sections.end(), dataSource.m_sections.begin(), dataSource.m_sections.end());
}

std::optional<SectionType> DataSource::firstSection() const
{
    if (m_sections.empty())
        return std::nullopt;
    return m_sections.front();
}

std::optional<SectionType> DataSource::lastSection() const
{
    if (m_sections.empty())
        return std::nullopt;
    return m_sections.back();
}

// Only the section index is checked here; the row index goes to the section, which checks stored
// rows itself and hands a closure-built section's index to its creator closure.
RowType DataSource::rowAtIndexPath(kit::IndexPath indexPath) const
{
    return checkedSection(indexPath.section())[indexPath.row()];
}

std::vector<kit::IndexPath> DataSource::indexes() const
{
    std::vector<kit::IndexPath> indexPaths;
    // A closure may change this data source while we walk it: walk a copy of the list.
    const std::vector<SectionType> sections = m_sections;
    // Example: sections of 2 rows and 1 row give (row 0, section 0), (1, 0), (0, 1); a negative
    // count from any closure ends the program.
    for (int index = 0; index < static_cast<int>(sections.size()); ++index) {
        const int count = walkedRowCount(sections[static_cast<std::size_t>(index)], index);
        for (int row = 0; row < count; ++row)
            indexPaths.emplace_back(row, index);
    }
    return indexPaths;
}

std::vector<kit::IndexPath> DataSource::indexes(int section) const
{
    // The section is checked before any closure runs, so a bad index fails with the out-of-range
    // message.
    const int count = walkedRowCount(checkedSection(section), section);
    std::vector<kit::IndexPath> indexPaths;
    indexPaths.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        indexPaths.emplace_back(row, section);
    return indexPaths;
}

std::string DataSource::debugDescription() const
{
    std::string text;
    // Copied for the same reason as in indexes(): describing rows may run creator closures.
    const std::vector<SectionType> sections = m_sections;
    for (const SectionType& section : sections) {
        text += "\n";
        text += section.title().value_or("(unnamed section)");
        // A count below zero prints no rows: a description must not end the program.
        const int count = section.numberOfRows();
        for (int row = 0; row < count; ++row)
            text += "\n  " + section[row].description();
    }
    return text;
}

void DataSource::appendSection(SectionType section)
{
    m_sections.push_back(std::move(section));
}

void DataSource::insertSection(SectionType section, int index)
{
    // Accepts 0 through numberOfSections() inclusive; with 3 sections, index 3 appends and index 4
    // is fatal.
    if (index < 0 || index > numberOfSections())
        kit::fatalError("Insertion index " + std::to_string(index) + " out of range (sections: " + std::to_string(numberOfSections()) + ")", source);
    m_sections.insert(m_sections.begin() + index, std::move(section));
}

void DataSource::setSection(SectionType section, int index)
{
    // Called only for its range check; the returned reference is not used.
    checkedSection(index);
    m_sections[static_cast<std::size_t>(index)] = std::move(section);
}

void DataSource::removeSectionAtIndex(int index)
{
    checkedSection(index);
    m_sections.erase(m_sections.begin() + index);
}

void DataSource::appendDataSource(const DataSource& dataSource)
{
    // Copy first: inserting a vector's own elements into it is undefined.
    std::vector<SectionType> sections = dataSource.m_sections;
    m_sections.insert(m_sections.end(), std::make_move_iterator(sections.begin()), std::make_move_iterator(sections.end()));
}

const SectionType& DataSource::checkedSection(int index) const
{
    // The reference points into m_sections and holds only until the list next changes.
    if (index < 0 || index >= numberOfSections())
        kit::fatalError(outOfRange(index, numberOfSections()), source);
    return m_sections[static_cast<std::size_t>(index)];
}

// Static because it needs only the section; the index only labels the message.
int DataSource::walkedRowCount(const SectionType& section, int index)
{
    const int count = section.numberOfRows();
    if (count < 0)
        kit::fatalError("The row count closure of section " + std::to_string(index) + " answered " + std::to_string(count), source);
    return count;
}

// Declared [[noreturn]], which lets typedSection dereference its pointer only on the path where
// the cast succeeded.
void DataSource::wrongDataType(const SectionType& section, int index, const std::string& requested)
{
    kit::fatalError("Section " + std::to_string(index) + " holds rows of " + section.dataTypeName() + ", not of " + requested, source);
}

// A compile-time check that DataSource answers each DataSourceType request with exactly the
// required return types.
static_assert(DataSourceType<DataSource>);
