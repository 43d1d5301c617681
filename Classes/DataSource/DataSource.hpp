#pragma once

#include "Classes/DataSource/DataTypeName.hpp"
#include "Classes/DataSource/Row.hpp"
#include "Classes/DataSource/RowType.hpp"
#include "Classes/DataSource/Section.hpp"
#include "Classes/DataSource/SectionType.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <optional>
#include <string>
#include <vector>

// The contents of a list screen: sections in display order, each holding rows of its own data
// type. Section index = position in sections(). Copying copies the list; the sections themselves
// never change, so copies share them.
//
// Index and type arguments are preconditions: a section or row index out of range, a typed request
// that meets a section of another data type, or a row count closure that answers below zero while
// its rows are walked, ends the program (kit::fatalError, "Duvik/DataSource" or "Duvik/Section").
// firstSection() and lastSection() are the only accessors that answer an empty data source with
// nothing.
//
// Thread contract: a value with no thread of its own; the sections' closures run on the caller's
// thread.
class DataSource {
public:
    DataSource() = default;
    explicit DataSource(SectionType section);
    explicit DataSource(std::vector<SectionType> sections);
    // The sections of every data source in turn, order kept.
    explicit DataSource(const std::vector<DataSource>& dataSources);

    std::vector<SectionType>& sections() { return m_sections; }
    const std::vector<SectionType>& sections() const { return m_sections; }

    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    std::optional<SectionType> firstSection() const;
    std::optional<SectionType> lastSection() const;

    // The row of the index path is ignored.
    template<typename T>
    Section<T> sectionAtIndexPath(kit::IndexPath indexPath) const { return sectionAtIndex<T>(indexPath.section()); }
    SectionType sectionAtIndexPath(kit::IndexPath indexPath) const { return sectionAtIndex(indexPath.section()); }

    template<typename T>
    Section<T> sectionAtIndex(int index) const { return typedSection<T>(checkedSection(index), index); }
    SectionType sectionAtIndex(int index) const { return checkedSection(index); }

    int numberOfRowsInSection(int index) const { return checkedSection(index).numberOfRows(); }

    RowType rowAtIndexPath(kit::IndexPath indexPath) const;
    template<typename T>
    Row<T> rowAtIndexPath(kit::IndexPath indexPath) const
    {
        const SectionType& section = checkedSection(indexPath.section());
        return typedSection<T>(section, indexPath.section()).rowAtIndex(indexPath.row());
    }

    // The stored rows only: a section built from closures answers an empty list.
    template<typename T>
    std::vector<Row<T>> rowsAtSections(int index) const { return typedSection<T>(checkedSection(index), index).rows(); }

    // Every row of every section, sections built from closures included; every section must hold T.
    template<typename T>
    std::vector<Row<T>> allRows() const
    {
        std::vector<Row<T>> rows;
        // A closure may change this data source while we walk it: walk a copy of the list.
        const std::vector<SectionType> sections = m_sections;
        for (int index = 0; index < static_cast<int>(sections.size()); ++index) {
            const SectionType& erased = sections[static_cast<std::size_t>(index)];
            const Section<T>& section = typedSection<T>(erased, index);
            const int count = walkedRowCount(erased, index);
            for (int row = 0; row < count; ++row)
                rows.push_back(section.rowAtIndex(row));
        }
        return rows;
    }

    // (row 0, section 0) ... in section order, then row order.
    std::vector<kit::IndexPath> indexes() const;
    // The index paths of one section's rows.
    std::vector<kit::IndexPath> indexes(int section) const;

    // Each section on a line of its own (its title, "(unnamed section)" when it has none), each row
    // on a line indented by two spaces; the empty string for no sections.
    std::string debugDescription() const;

    void appendSection(SectionType section);
    // Before position index; index may equal numberOfSections() to append.
    void insertSection(SectionType section, int index);
    void setSection(SectionType section, int index);
    // Every later section moves up by one.
    void removeSectionAtIndex(int index);
    // Appending a data source to itself doubles its sections.
    void appendDataSource(const DataSource& dataSource);

private:
    const SectionType& checkedSection(int index) const;
    static int walkedRowCount(const SectionType& section, int index);
    [[noreturn]] static void wrongDataType(const SectionType& section, int index, const std::string& requested);

    template<typename T>
    static const Section<T>& typedSection(const SectionType& section, int index)
    {
        const Section<T>* typed = section.as<T>();
        if (!typed)
            wrongDataType(section, index, dataTypeName<T>());
        return *typed;
    }

    std::vector<SectionType> m_sections;
};

template<typename T>
DataSource Section<T>::toDataSource() const
{
    return DataSource(SectionType(*this));
}
