/*
 * Checks DataSource, an ordered list of type-erased sections. Each section is a Section<T> with an
 * optional title and footer, and either stored rows or a pair of closures for the row count and
 * for making row n. Typed accessors check the stored row type, while erased ones return
 * SectionType or RowType. Walks over rows (allRows, indexes) include rows made by closures, but
 * rowsAtSections returns only stored rows. Copies are independent of each other. Indices out of
 * range, a wrong type or a negative count reached during a walk end the program with a message.
 */
#include "Classes/DataSource/ArrayConversions.hpp"
#include "Classes/DataSource/DataSource.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using kit::IndexPath;

namespace {

// Stored rows, all with the identifier "number".
Section<int> numbers(const std::string& title, std::vector<int> values)
{
    return Section<int>(title, std::nullopt, "number", values);
}

Section<int> madeNumbers(const std::string& title, int count)
{
    // A section that stores no rows: its count comes from the first closure, and row n is made as
    // "made" with data 100 + n.
    return Section<int>(title, std::nullopt, [count] { return count; }, [](int row) { return Row<int>("made", 100 + row); });
}

std::vector<std::optional<std::string>> titles(const DataSource& dataSource)
{
    std::vector<std::optional<std::string>> result;
    for (const SectionType& section : dataSource.sections())
        result.push_back(section.title());
    return result;
}

std::vector<int> data(const std::vector<Row<int>>& rows)
{
    std::vector<int> result;
    for (const Row<int>& row : rows)
        result.push_back(row.data());
    return result;
}

using Titles = std::vector<std::optional<std::string>>;

}

TEST(DataSource, EmptyAnswersNothingWithoutFailing)
{
    // An empty data source answers zero, null or empty for every query, and its description is an
    // empty string.
    DataSource empty;
    EXPECT_EQ(empty.numberOfSections(), 0);
    EXPECT_FALSE(empty.firstSection());
    EXPECT_FALSE(empty.lastSection());
    EXPECT_TRUE(empty.indexes().empty());
    EXPECT_TRUE(empty.allRows<int>().empty());
    EXPECT_EQ(empty.debugDescription(), "");
}

TEST(DataSource, InitializersKeepSectionOrder)
{
    DataSource a(std::vector<SectionType> { numbers("A1", {}), numbers("A2", {}) });
    DataSource b;
    DataSource c(numbers("C1", {}));
    EXPECT_EQ(titles(a), (Titles { "A1", "A2" }));
    EXPECT_EQ(titles(c), (Titles { "C1" }));
    // Joined data sources keep their order, and the empty one adds nothing.
    EXPECT_EQ(titles(DataSource(std::vector<DataSource> { a, b, c })), (Titles { "A1", "A2", "C1" }));
    EXPECT_EQ(titles(numbers("S", {}).toDataSource()), (Titles { "S" }));
    EXPECT_EQ(a.firstSection()->title(), "A1");
    EXPECT_EQ(a.lastSection()->title(), "A2");
}

TEST(DataSource, SectionsOfDifferentDataTypesAnswerTypedAndErased)
{
    DataSource dataSource(std::vector<SectionType> {
        numbers("Numbers", { 1, 2 }),
        Section<std::string>("Words", "End", "word", std::vector<std::string> { "x" }),
    });
    EXPECT_EQ(dataSource.numberOfRowsInSection(0), 2);
    // IndexPath(1, 0) is row 1 of section 0, so the data is 2.
    EXPECT_EQ(dataSource.rowAtIndexPath<int>(IndexPath(1, 0)).data(), 2);
    EXPECT_EQ(dataSource.rowAtIndexPath<std::string>(IndexPath(0, 1)), Row<std::string>("word", "x"));

    // The erased row keeps its identifier, and its data is held as std::any.
    RowType erased = dataSource.rowAtIndexPath(IndexPath(0, 1));
    EXPECT_EQ(erased.identifier(), "word");
    EXPECT_EQ(std::any_cast<std::string>(erased.anyData()), "x");

    // The row of an index path plays no part in finding its section.
    EXPECT_EQ(dataSource.sectionAtIndexPath(IndexPath(99, 1)).footer(), "End");
    EXPECT_EQ(dataSource.sectionAtIndexPath<std::string>(IndexPath(99, 1)).rows().size(), 1u);
    EXPECT_EQ(dataSource.sectionAtIndex<int>(0).title(), "Numbers");
    EXPECT_EQ(dataSource.sectionAtIndex(1).title(), "Words");
}

TEST(DataSource, ClosureSectionsCountInWalksButStoreNoRows)
{
    DataSource dataSource(std::vector<SectionType> { numbers("Stored", { 1, 2 }), madeNumbers("Made", 3) });
    // The count comes from the closure. allRows makes rows 0 to 2 as 100, 101 and 102 after the
    // two stored rows, so there are 5 in all.
    EXPECT_EQ(dataSource.numberOfRowsInSection(1), 3);
    EXPECT_EQ(data(dataSource.allRows<int>()), (std::vector<int> { 1, 2, 100, 101, 102 }));
    EXPECT_EQ(dataSource.indexes(1), (std::vector<IndexPath> { { 0, 1 }, { 1, 1 }, { 2, 1 } }));
    EXPECT_EQ(dataSource.indexes().size(), 5u);
    EXPECT_EQ(data(dataSource.rowsAtSections<int>(0)), (std::vector<int> { 1, 2 }));
    // rowsAtSections returns only stored rows, so it is empty for the closure section.
    EXPECT_TRUE(dataSource.rowsAtSections<int>(1).empty());
    EXPECT_EQ(dataSource.rowAtIndexPath<int>(IndexPath(2, 1)).data(), 102);
    EXPECT_EQ(dataSource.rowAtIndexPath(IndexPath(0, 1)).identifier(), "made");
}

TEST(DataSource, IndexesSkipSectionsWithoutRows)
{
    // Sections 1 and 2 contribute nothing: one has no stored rows and the other has a closure
    // count of 0. Only (0,0), (1,0) and (0,3) remain, and the sections keep their original
    // numbers.
    DataSource dataSource(std::vector<SectionType> { numbers("Two", { 1, 2 }), numbers("None", {}), madeNumbers("Zero", 0), numbers("One", { 3 }) });
    EXPECT_EQ(dataSource.indexes(), (std::vector<IndexPath> { { 0, 0 }, { 1, 0 }, { 0, 3 } }));
    EXPECT_TRUE(dataSource.indexes(1).empty());
    EXPECT_TRUE(dataSource.indexes(2).empty());
    EXPECT_EQ(data(dataSource.allRows<int>()), (std::vector<int> { 1, 2, 3 }));
}

TEST(DataSource, MutationsAtTheEdges)
{
    struct Case {
        const char* name;
        std::function<void(DataSource&)> mutate;
        Titles titles;
    };
    // Each mutation acts on a copy and must leave the original's titles alone. Inserting at the
    // count (2) appends, and appending a data source to itself doubles the list. sections() gives
    // direct mutable access to the list.
    const std::vector<Case> cases {
        { "append", [](DataSource& d) { d.appendSection(numbers("C", {})); }, { "A", "B", "C" } },
        { "insert at the count appends", [](DataSource& d) { d.insertSection(numbers("C", {}), 2); }, { "A", "B", "C" } },
        { "insert at zero moves every section up", [](DataSource& d) { d.insertSection(numbers("C", {}), 0); }, { "C", "A", "B" } },
        { "set the last", [](DataSource& d) { d.setSection(numbers("C", {}), 1); }, { "A", "C" } },
        { "remove the first moves the rest down", [](DataSource& d) { d.removeSectionAtIndex(0); }, { "B" } },
        { "remove the last", [](DataSource& d) { d.removeSectionAtIndex(1); }, { "A" } },
        { "remove all", [](DataSource& d) { d.removeSectionAtIndex(1); d.removeSectionAtIndex(0); }, {} },
        { "append an empty data source", [](DataSource& d) { d.appendDataSource(DataSource()); }, { "A", "B" } },
        { "append a data source", [](DataSource& d) { d.appendDataSource(numbers("C", {}).toDataSource()); }, { "A", "B", "C" } },
        { "append itself", [](DataSource& d) { d.appendDataSource(d); }, { "A", "B", "A", "B" } },
        { "the list itself", [](DataSource& d) { d.sections().pop_back(); }, { "A" } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        DataSource original(std::vector<SectionType> { numbers("A", { 1 }), numbers("B", { 2 }) });
        DataSource copy = original;
        entry.mutate(copy);
        EXPECT_EQ(titles(copy), entry.titles);
        EXPECT_EQ(titles(original), (Titles { "A", "B" }));
    }
}

TEST(DataSource, RemovingASectionRenumbersTheRowsAfterIt)
{
    DataSource dataSource(std::vector<SectionType> { numbers("A", { 1 }), numbers("B", { 2, 3 }) });
    // After section 0 is removed, B's rows are addressed as section 0.
    dataSource.removeSectionAtIndex(0);
    EXPECT_EQ(dataSource.indexes(), (std::vector<IndexPath> { { 0, 0 }, { 1, 0 } }));
    EXPECT_EQ(dataSource.rowAtIndexPath<int>(IndexPath(1, 0)).data(), 3);
}

TEST(DataSource, DebugDescriptionListsTitlesAndIndentedRows)
{
    DataSource dataSource(std::vector<SectionType> {
        Section<int>("A", std::nullopt, { Row<int>("n", 1), Row<int>("m", 2) }),
        Section<std::string>(std::nullopt, std::nullopt, "w", std::vector<std::string> { "x" }),
        numbers("", { 3 }),
        numbers("Empty", {}),
    });
    // Each section starts a new line with its title, and each row follows on its own line indented
    // by two spaces. A missing title prints "(unnamed section)", but an empty-string title prints
    // an empty line. A section without rows prints only its title, and string data is quoted.
    EXPECT_EQ(dataSource.debugDescription(),
        "\nA"
        "\n  Row<int>(identifier: \"n\", data: 1)"
        "\n  Row<int>(identifier: \"m\", data: 2)"
        "\n(unnamed section)"
        "\n  Row<std::string>(identifier: \"w\", data: \"x\")"
        "\n"
        "\n  Row<int>(identifier: \"number\", data: 3)"
        "\nEmpty");
}

TEST(DataSource, NegativeRowCountIsPassedOnButPrintsNoRows)
{
    // A negative count is passed on unchanged, but the description prints no rows for it.
    DataSource dataSource(madeNumbers("Broken", -2));
    EXPECT_EQ(dataSource.numberOfRowsInSection(0), -2);
    EXPECT_EQ(dataSource.debugDescription(), "\nBroken");
}

TEST(DataSource, RowsOfUnprintableDataShowTypeAndIdentifier)
{
    struct Opaque {
        // Opaque has equality but no way to print it, so its rows show only the type and the
        // identifier.
        bool operator==(const Opaque&) const = default;
    };
    DataSource dataSource(Section<Opaque>("O", std::nullopt, "thing", std::vector<Opaque> { Opaque {} }));
    EXPECT_NE(dataSource.debugDescription().find("Opaque>(identifier: \"thing\")"), std::string::npos) << dataSource.debugDescription();
}

TEST(ArrayConversions, ValuesBecomeRowsWithOneIdentifier)
{
    std::vector<std::string> values { "x", "y" };
    const std::vector<Row<std::string>> expected { Row<std::string>("c", "x"), Row<std::string>("c", "y") };
    // Every value becomes a row with the same identifier, in order.
    EXPECT_EQ(toDataSourceRows(values, "c"), expected);

    Section<std::string> titled = toDataSourceSection(values, "c", "Letters");
    EXPECT_EQ(titled.title(), "Letters");
    EXPECT_EQ(titled.rows(), expected);

    // toDataSource gives one section with stored rows, no title, no footer and no closures.
    DataSource dataSource = toDataSource(values, "c");
    ASSERT_EQ(dataSource.numberOfSections(), 1);
    Section<std::string> only = dataSource.sectionAtIndex<std::string>(0);
    EXPECT_FALSE(only.title());
    EXPECT_FALSE(only.footer());
    EXPECT_FALSE(only.rowCountClosure());
    EXPECT_FALSE(only.rowCreatorClosure());
    EXPECT_EQ(only.rows(), expected);
}

TEST(DataSourceDeathTest, IndexOutsideTheSectionsEndsTheProgram)
{
    const DataSource dataSource(std::vector<SectionType> { numbers("A", { 1 }), numbers("B", { 2 }) });
    struct Case {
        const char* name;
        std::function<void(DataSource)> call;
        const char* message;
    };
    // Each accessor checks the section index, including negative ones, and the message includes
    // the section count. Insertion accepts the count itself but not one past it. A stored row past
    // the end names the section's stored row count. The lambdas take the data source by value, so
    // mutating calls run on a copy of the const fixture.
    const std::vector<Case> cases {
        { "sectionAtIndex", [](DataSource d) { d.sectionAtIndex(2); }, "Section index 2 out of range \\(sections: 2\\)" },
        { "typed sectionAtIndex", [](DataSource d) { d.sectionAtIndex<int>(-1); }, "Section index -1 out of range \\(sections: 2\\)" },
        { "sectionAtIndexPath", [](DataSource d) { d.sectionAtIndexPath(IndexPath(0, 2)); }, "Section index 2 out of range" },
        { "typed sectionAtIndexPath", [](DataSource d) { d.sectionAtIndexPath<int>(IndexPath(0, 2)); }, "Section index 2 out of range" },
        { "numberOfRowsInSection", [](DataSource d) { d.numberOfRowsInSection(2); }, "Section index 2 out of range" },
        { "rowAtIndexPath", [](DataSource d) { d.rowAtIndexPath(IndexPath(0, 2)); }, "Section index 2 out of range" },
        { "typed rowAtIndexPath", [](DataSource d) { d.rowAtIndexPath<int>(IndexPath(0, 2)); }, "Section index 2 out of range" },
        { "rowsAtSections", [](DataSource d) { d.rowsAtSections<int>(2); }, "Section index 2 out of range" },
        { "indexes at", [](DataSource d) { d.indexes(2); }, "Section index 2 out of range" },
        { "setSection", [](DataSource d) { d.setSection(numbers("C", {}), 2); }, "Section index 2 out of range" },
        { "removeSectionAtIndex", [](DataSource d) { d.removeSectionAtIndex(2); }, "Section index 2 out of range" },
        { "removeSectionAtIndex when empty", [](DataSource) { DataSource().removeSectionAtIndex(0); }, "Section index 0 out of range \\(sections: 0\\)" },
        { "insertSection past the count", [](DataSource d) { d.insertSection(numbers("C", {}), 3); }, "Insertion index 3 out of range \\(sections: 2\\)" },
        { "insertSection below zero", [](DataSource d) { d.insertSection(numbers("C", {}), -1); }, "Insertion index -1 out of range" },
        { "stored row past the rows", [](DataSource d) { d.rowAtIndexPath(IndexPath(1, 0)); }, "Duvik/Section: Fatal error: Row index 1 out of range \\(stored rows: 1\\)" },
        { "typed stored row past the rows", [](DataSource d) { d.rowAtIndexPath<int>(IndexPath(1, 1)); }, "Row index 1 out of range" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEATH(entry.call(dataSource), entry.message);
    }
}

TEST(DataSourceDeathTest, TypedRequestForAnotherDataTypeEndsTheProgram)
{
    const DataSource dataSource(std::vector<SectionType> {
        numbers("Numbers", { 1 }),
        Section<std::string>("Words", std::nullopt, std::vector<Row<std::string>> {}),
    });
    struct Case {
        const char* name;
        std::function<void(const DataSource&)> call;
        const char* message;
    };
    // The message names both the stored type and the requested one.
    const std::vector<Case> cases {
        { "sectionAtIndex", [](const DataSource& d) { d.sectionAtIndex<std::string>(0); }, "Duvik/DataSource: Fatal error: Section 0 holds rows of int, not of std::string" },
        { "sectionAtIndexPath", [](const DataSource& d) { d.sectionAtIndexPath<double>(IndexPath(0, 1)); }, "Section 1 holds rows of std::string, not of double" },
        { "rowAtIndexPath", [](const DataSource& d) { d.rowAtIndexPath<long>(IndexPath(0, 0)); }, "Section 0 holds rows of int, not of long" },
        { "rowsAtSections", [](const DataSource& d) { d.rowsAtSections<int>(1); }, "Section 1 holds rows of std::string, not of int" },
        // Every section is checked, even one without rows.
        { "allRows", [](const DataSource& d) { d.allRows<int>(); }, "Section 1 holds rows of std::string, not of int" },
        // A row of a section is not the section's data.
        { "rows as data", [](const DataSource& d) { d.sectionAtIndex<Row<int>>(0); }, "Section 0 holds rows of int, not of Row<int>" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEATH(entry.call(dataSource), entry.message);
    }
}

TEST(DataSourceDeathTest, NegativeRowCountEndsTheWalksOverRows)
{
    const DataSource dataSource(std::vector<SectionType> { numbers("Fine", { 1 }), madeNumbers("Broken", -1) });
    // numberOfRowsInSection passes a negative count on, but every walk over rows treats it as
    // fatal and names the section.
    EXPECT_DEATH(dataSource.allRows<int>(), "Duvik/DataSource: Fatal error: The row count closure of section 1 answered -1");
    EXPECT_DEATH(dataSource.indexes(), "The row count closure of section 1 answered -1");
    EXPECT_DEATH(dataSource.indexes(1), "The row count closure of section 1 answered -1");
}
