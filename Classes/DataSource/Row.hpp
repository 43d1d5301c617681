#pragma once

#include "Classes/DataSource/DataTypeName.hpp"

#include <any>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// One row of a list: an identifier, which picks how the row is shown, and a value of the section's
// data type. Never changes after construction; copying copies the value.
//
// Thread contract: a value with no thread of its own.
template<typename T>
class Row {
public:
    Row(std::string identifier, T data)
        : m_identifier(std::move(identifier))
        , m_data(std::move(data))
    {
    }

    const std::string& identifier() const { return m_identifier; }
    const T& data() const { return m_data; }
    std::any anyData() const { return m_data; }

    // Row<int>(identifier: "number", data: 7); the data as the type's stream output, strings
    // quoted, or left out for a type that cannot be printed.
    std::string description() const
    {
        std::ostringstream text;
        text << "Row<" << dataTypeName<T>() << ">(identifier: " << std::quoted(m_identifier);
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            text << ", data: " << std::quoted(std::string_view(m_data));
        } else if constexpr (requires(std::ostream& stream, const T& value) { stream << value; }) {
            text << ", data: " << m_data;
        }
        text << ")";
        return text.str();
    }

    bool operator==(const Row&) const = default;

private:
    std::string m_identifier;
    T m_data;
};
