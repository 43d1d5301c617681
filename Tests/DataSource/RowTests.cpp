/*
 * Checks that a typed Row<int> assigned to the type-erased RowType keeps its identifier and holds
 * its int in an std::any that refuses a cast to double.
 */
#include "Classes/DataSource/Row.hpp"
#include "Classes/DataSource/RowType.hpp"

#include <gtest/gtest.h>

TEST(Row, TypeErasedViewKeepsIdentifierAndData)
{
    RowType row = Row<int>("number", 7);
    EXPECT_EQ(row.identifier(), "number");
    ASSERT_NE(std::any_cast<int>(&row.anyData()), nullptr);
    EXPECT_EQ(std::any_cast<int>(row.anyData()), 7);
    EXPECT_EQ(std::any_cast<double>(&row.anyData()), nullptr);
}
