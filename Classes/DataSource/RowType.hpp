#pragma once

#include "Classes/DataSource/Row.hpp"

#include <any>
#include <string>

// The type-erased view of a Row<T> of any data type: its identifier and its data as std::any.
// Cell configurators recover the typed data with std::any_cast.
//
// Thread contract: a value with no thread of its own.
class RowType {
public:
    // Implicit: every Row<T> is a RowType.
    template<typename T>
    RowType(const Row<T>& row)
        : m_identifier(row.identifier())
        , m_anyData(row.data())
        , m_describe(&describe<T>)
    {
    }

    const std::string& identifier() const { return m_identifier; }
    const std::any& anyData() const { return m_anyData; }
    // The typed row's description, as debugDescription prints it.
    std::string description() const { return m_describe(*this); }

private:
    template<typename T>
    static std::string describe(const RowType& row)
    {
        return Row<T>(row.m_identifier, std::any_cast<const T&>(row.m_anyData)).description();
    }

    std::string m_identifier;
    std::any m_anyData;
    std::string (*m_describe)(const RowType&);
};
