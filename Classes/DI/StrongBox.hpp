#pragma once

#include <map>
#include <memory>
#include <string>

// A box of shared services that keeps its objects alive, by key text.
class StrongBox {
public:
    virtual ~StrongBox() = default;
    virtual std::map<std::string, std::shared_ptr<void>>& strongBoxHolder() = 0;
};
