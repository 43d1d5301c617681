#pragma once

#include <string>

// Why a storyboard's resources failed the catalog's check: a tag naming the catalog generator, one
// blank, then what could not be loaded.
// Thread contract: a value.
struct CatalogValidationError {
    std::string description;
};
