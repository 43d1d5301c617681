#include "Kit/Foundation/FatalError.hpp"

#include "Kit/Foundation/Console.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kit {

void fatalError(std::string_view message, std::string_view source)
{
    std::string line = std::string(source) + ": Fatal error: " + std::string(message);
    Console::print(line);
    // Standard error as well, so a death test sees it whatever sink is installed.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
}

}
