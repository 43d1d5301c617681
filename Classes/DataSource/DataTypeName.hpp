#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

// A readable name of a row's data type, for fatal-error messages and row descriptions: the
// demangled name, with the standard string's long template spelled the way people write it.
template<typename T>
std::string dataTypeName()
{
    if constexpr (std::is_same_v<T, std::string>) {
        return "std::string";
    } else {
        const char* mangled = typeid(T).name();
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
        return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
    }
}
