/*
 * Gives ObjectKey its equality, hash and registry key text. Cuts a type's demangled name down to
 * its last name outside template arguments.
 */
#include "Classes/DI/ObjectKey.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>

ObjectKey::ObjectKey(std::type_index type, std::optional<std::string> keyName)
    : objectType(type)
    , name(std::move(keyName))
{
}

bool ObjectKey::operator==(const ObjectKey& other) const
{
    return objectType == other.objectType && name == other.name;
}

size_t ObjectKey::hashValue() const
{
    std::hash<std::string> hasher;
    // Without a further name, types that differ only by namespace hash alike; the service box adds
    // the mangled name to tell them apart.
    size_t hash = hasher(plainName(objectType));
    // Combined as Boost does, so that ("ab", "c") and ("a", "bc") hash apart.
    hash ^= hasher(name.value_or("")) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
}

std::string ObjectKey::keyText(std::type_index type, std::optional<std::string> name)
{
    // Equal type and name give equal text, so it works as a map key.
    return std::to_string(ObjectKey(type, std::move(name)).hashValue());
}

std::string ObjectKey::plainName(std::type_index type)
{
    int status = 0;
    // The demangled text is allocated with malloc, hence free; on a nonzero status the raw name is
    // used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // The part after the last "::" outside template arguments.
    int depth = 0;
    size_t start = 0;
    // For "kit::Box<ns::A>::Inner" the "::" inside the angle brackets is skipped and the result is
    // "Inner".
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<')
            ++depth;
        else if (full[i] == '>')
            --depth;
        else if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}
