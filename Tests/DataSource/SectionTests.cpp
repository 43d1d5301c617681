/*
 * Tests Section<T>, which holds either stored rows or a pair of closures that count and create
 * rows, and its type-erased form SectionType. The helper identifiersAndData walks a section
 * through numberOfRows and operator[] into "identifier=data" strings, so table-driven cases
 * compare whole contents at once. The cases cover each initializer, unchecked indexes passed to
 * the row creator, copies that share closures but copy stored rows, when a title or footer counts
 * as present, and getting the typed section back through as<T>(). Death tests expect out-of-range
 * stored rows and half-given closures to end the program.
 */
#include "Classes/DataSource/Row.hpp"
#include "Classes/DataSource/RowType.hpp"
#include "Classes/DataSource/Section.hpp"
#include "Classes/DataSource/SectionType.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads rows through numberOfRows and operator[] rather than rows(), so a closure-backed section,
// whose rows() is empty, is listed as well.
std::vector<std::string> identifiersAndData(const Section<int>& section)
{
    std::vector<std::string> rows;
    for (int row = 0; row < section.numberOfRows(); ++row)
        rows.push_back(section[row].identifier() + "=" + std::to_string(section[row].data()));
    return rows;
}

}

TEST(Section, InitializersFillTheirFields)
{
    struct Case {
        const char* name;
        Section<int> section;
        std::optional<std::string> title;
        std::optional<std::string> footer;
        std::vector<std::string> rows;
        bool hasClosures;
    };
    // One case per initializer: the default one, title and footer with a Row list, title and
    // footer with one identifier shared by every value, and title and footer with count and
    // creator closures. In the closure case the count is 2 and the creator multiplies the index by
    // 10, which gives "made=0" and "made=10".
    const std::vector<Case> cases {
        { "empty", Section<int>(), std::nullopt, std::nullopt, {}, false },
        { "rows", Section<int>("T", std::nullopt, { Row<int>("a", 1), Row<int>("b", 2) }), "T", std::nullopt, { "a=1", "b=2" }, false },
        { "values with one identifier", Section<int>(std::nullopt, "F", "n", std::vector<int> { 3, 4, 5 }), std::nullopt, "F", { "n=3", "n=4", "n=5" }, false },
        { "closures", Section<int>("T", "F", [] { return 2; }, [](int row) { return Row<int>("made", row * 10); }), "T", "F", { "made=0", "made=10" }, true },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.section.title(), entry.title);
        EXPECT_EQ(entry.section.footer(), entry.footer);
        EXPECT_EQ(identifiersAndData(entry.section), entry.rows);
        // Closure sections must report both closures set, and every other initializer must report
        // both as null.
        EXPECT_EQ(entry.section.rowCountClosure() != nullptr, entry.hasClosures);
        EXPECT_EQ(entry.section.rowCreatorClosure() != nullptr, entry.hasClosures);
        // A section built from closures stores nothing.
        if (entry.hasClosures) {
            EXPECT_TRUE(entry.section.rows().empty());
        }
    }
}

TEST(Section, CountClosureRulesOverStoredRowsAndCreatorJudgesItsIndex)
{
    std::vector<int> asked;
    // The creator records each index it is asked for, so the test can see exactly which calls
    // reach it.
    Section<int> section("T", std::nullopt, [] { return 3; }, [&asked](int row) {
        asked.push_back(row);
        return Row<int>("made", row);
    });
    EXPECT_EQ(section.numberOfRows(), 3);
    // No bounds check by the section: the closure is asked even beyond its own count.
    EXPECT_EQ(section.rowAtIndex(7).data(), 7);
    // A negative index is passed straight to the creator as well, which returns -1 as the row's
    // data.
    EXPECT_EQ(section[-1].data(), -1);
    // Only the two row lookups reached the creator; numberOfRows did not call it, so only 7 and -1
    // were recorded.
    EXPECT_EQ(asked, (std::vector<int> { 7, -1 }));
}

TEST(Section, CopiesShareTheirClosures)
{
    // The count closure keeps a mutable counter, so each call returns one more than the last. That
    // shows whether copies call one shared closure object or each call their own.
    Section<int> original(std::nullopt, std::nullopt, [calls = 0]() mutable { return ++calls; }, [](int row) { return Row<int>("r", row); });
    Section<int> copy = original;
    SectionType erased = copy;
    // The calls answer 1, 2 and 3 in turn across the original, the copy and the erased view, so
    // all three use one counter. Separate copies would each have answered 1.
    EXPECT_EQ(original.numberOfRows(), 1);
    EXPECT_EQ(copy.numberOfRows(), 2);
    EXPECT_EQ(erased.numberOfRows(), 3);
    // The two closure handles compare equal, so the copy holds the same closure as the original.
    EXPECT_EQ(original.rowCountClosure(), copy.rowCountClosure());
}

TEST(Section, CopiesCopyTheirStoredRows)
{
    Section<std::string> original("T", std::nullopt, "w", std::vector<std::string> { "x" });
    Section<std::string> copy = original;
    // Replacing the original with an empty section leaves the copy's row and title as they were,
    // so the copy holds its own stored rows.
    original = Section<std::string>();
    EXPECT_EQ(copy.rows(), (std::vector<Row<std::string>> { Row<std::string>("w", "x") }));
    EXPECT_EQ(copy.title(), "T");
}

TEST(Section, TitleAndFooterCountOnlyWhenPresentAndNotEmpty)
{
    struct Case {
        std::optional<std::string> text;
        bool present;
    };
    // An absent text and an empty text both count as no title. A single space counts as present,
    // so only emptiness is tested, not whitespace.
    for (const Case& entry : { Case { std::nullopt, false }, Case { "", false }, Case { " ", true }, Case { "Title", true } }) {
        SCOPED_TRACE(entry.text.value_or("(absent)"));
        // The same text serves as title and footer, so each case checks both, in the typed and in
        // the erased form.
        Section<int> section(entry.text, entry.text, std::vector<Row<int>> {});
        SectionType erased = section;
        EXPECT_EQ(section.hasTitle(), entry.present);
        EXPECT_EQ(section.hasFooter(), entry.present);
        EXPECT_EQ(erased.hasTitle(), entry.present);
        EXPECT_EQ(erased.hasFooter(), entry.present);
    }
}

TEST(SectionType, ErasesTheDataTypeAndGivesItBack)
{
    // The erased section is built from a temporary. It still answers with the title, the rows and
    // the typed section afterwards, so it does not depend on that temporary.
    SectionType erased = Section<std::string>("Words", "End", "w", std::vector<std::string> { "x", "y" });
    EXPECT_EQ(erased.title(), "Words");
    EXPECT_EQ(erased.footer(), "End");
    EXPECT_EQ(erased.numberOfRows(), 2);
    RowType row = erased[1];
    EXPECT_EQ(row.identifier(), "w");
    EXPECT_EQ(std::any_cast<std::string>(row.anyData()), "y");
    // The element type is expected under its spelled-out name std::string.
    EXPECT_EQ(erased.dataTypeName(), "std::string");

    // as<T>() gives the typed section only for the exact element type; int and even const char*
    // give null.
    ASSERT_NE(erased.as<std::string>(), nullptr);
    EXPECT_EQ(erased.as<std::string>()->rows().size(), 2u);
    EXPECT_EQ(erased.as<int>(), nullptr);
    EXPECT_EQ(erased.as<const char*>(), nullptr);
}

TEST(SectionDeathTest, StoredRowOutsideTheRowsEndsTheProgram)
{
    Section<int> section(std::nullopt, std::nullopt, "n", std::vector<int> { 1, 2 });
    // With two stored rows, index 2 is fatal, and the message names the index and the stored
    // count. The parentheses are escaped because EXPECT_DEATH matches the message as a regular
    // expression.
    EXPECT_DEATH(section.rowAtIndex(2), "Duvik/Section: Fatal error: Row index 2 out of range \\(stored rows: 2\\)");
    EXPECT_DEATH(section[-1], "Row index -1 out of range");
    SectionType erased = section;
    EXPECT_DEATH(erased[5], "Row index 5 out of range");
    // A default section has zero stored rows and no closures, so even index 0 is fatal.
    EXPECT_DEATH(Section<int>()[0], "Row index 0 out of range \\(stored rows: 0\\)");
}

TEST(SectionDeathTest, ClosureInitializerNeedsBothClosures)
{
    auto count = [] { return 1; };
    auto creator = [](int row) { return Row<int>("r", row); };
    // A null closure on either side is fatal already at construction, not at first use.
    EXPECT_DEATH(Section<int>(std::nullopt, std::nullopt, nullptr, creator), "needs both a row count and a row creator closure");
    EXPECT_DEATH(Section<int>(std::nullopt, std::nullopt, count, nullptr), "needs both a row count and a row creator closure");
}
