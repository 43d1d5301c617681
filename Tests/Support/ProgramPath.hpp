#pragma once

#include <optional>
#include <string>

namespace kit::testing {

// Where `name` is found on PATH, as exec would find it; nothing when it is not installed.
std::optional<std::string> findProgram(const std::string& name);

}
