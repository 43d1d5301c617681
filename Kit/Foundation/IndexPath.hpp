#pragma once

#include <compare>
#include <ostream>
#include <string>

namespace kit {

// The position of a row in a table or an item in a collection: a section number and a row (or
// item) number, both zero-based. Ordered by section, then row, as a table lists them. A value
// type; thread-safe.
class IndexPath {
public:
    constexpr IndexPath() = default;
    constexpr IndexPath(int row, int section)
        : m_section(section)
        , m_row(row)
    {
    }

    constexpr int section() const { return m_section; }
    constexpr int row() const { return m_row; }
    // A collection's name for the same number.
    constexpr int item() const { return m_row; }

    // "[section 1, row 2]", for messages and test output.
    std::string description() const
    {
        return "[section " + std::to_string(m_section) + ", row " + std::to_string(m_row) + "]";
    }

    // Member order makes the defaulted comparison go by section first.
    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const IndexPath& indexPath) { return stream << indexPath.description(); }

private:
    int m_section { 0 };
    int m_row { 0 };
};

}
