#pragma once

#include <string_view>

namespace kit {

// Ends the program on a programming error (never on bad input): prints the message with its
// source, such as "Duvik/AssemblyFactory", to the console and to standard error, then aborts.
[[noreturn]] void fatalError(std::string_view message, std::string_view source);

}
