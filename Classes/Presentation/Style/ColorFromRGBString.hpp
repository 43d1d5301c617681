#pragma once

#include "Kit/UI/Views/Color.hpp"

#include <optional>
#include <string_view>

// A colour from text such as "65 82 91", "rgb(65, 82, 91)" or "65/82/91": three decimal numbers
// from 0 to 255, with the given opacity or 1. The text is a constant in the code, so one with fewer
// than three numbers is a programming error.
kit::Color colorFromRGBString(std::string_view text, std::optional<double> opacity = std::nullopt);
