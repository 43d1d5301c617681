#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <typeindex>

// The identity of a registered type: the type and an optional further name. Two absent names are
// equal; an absent name never equals a present one. The hash feeds the type's plain name (without
// namespaces) and then the name (empty when absent), so it is stable within one run of the
// program and nothing may store it. A value.
struct ObjectKey {
    std::type_index objectType;
    std::optional<std::string> name;

    explicit ObjectKey(std::type_index type, std::optional<std::string> keyName = std::nullopt);

    bool operator==(const ObjectKey& other) const;
    size_t hashValue() const;

    // The registry key of a type and a name: the decimal text of the key's hash.
    static std::string keyText(std::type_index type, std::optional<std::string> name = std::nullopt);
    // "PermissionsAssembly" for a type declared in any namespace.
    static std::string plainName(std::type_index type);
};
