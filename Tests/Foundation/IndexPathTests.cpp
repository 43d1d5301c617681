/*
 * Checks kit::IndexPath, built as row then section, with item as another name for row, ordered by
 * section first and printed in a bracketed form.
 */
#include "Kit/Foundation/IndexPath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

TEST(IndexPath, OrdersBySectionThenRow)
{
    kit::IndexPath path(2, 1);
    EXPECT_EQ(path.row(), 2);
    EXPECT_EQ(path.item(), 2);
    EXPECT_EQ(path.section(), 1);

    std::vector<kit::IndexPath> paths { { 0, 1 }, { 5, 0 }, { 1, 1 }, { 0, 0 } };
    std::sort(paths.begin(), paths.end());
    // { 5, 0 } sorts before { 0, 1 }: section decides before row.
    EXPECT_EQ(paths, (std::vector<kit::IndexPath> { { 0, 0 }, { 5, 0 }, { 0, 1 }, { 1, 1 } }));
    EXPECT_NE(kit::IndexPath(1, 0), kit::IndexPath(0, 1));
}

TEST(IndexPath, TextNamesSectionAndRow)
{
    std::ostringstream stream;
    stream << kit::IndexPath(3, 1);
    EXPECT_EQ(stream.str(), "[section 1, row 3]");
}
