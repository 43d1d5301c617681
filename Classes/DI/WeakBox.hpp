#pragma once

#include "Classes/DI/WeakContainer.hpp"

#include <map>
#include <string>

// A box of shared services that does not keep its objects alive, by key text.
class WeakBox {
public:
    virtual ~WeakBox() = default;
    virtual std::map<std::string, WeakContainer<void>>& weakBoxHolder() = 0;
};
