#pragma once

#include "Classes/Support/DisposeBag.hpp"

#include <memory>
#include <vector>

// The dispose bag: an ordered list of strong references. Adding an object twice holds it twice.
// Thread-bound to the main thread.
class DisposeBagImpl : public DisposeBag {
public:
    void add(std::shared_ptr<void> object) override { m_disposables.push_back(std::move(object)); }
    const std::vector<std::shared_ptr<void>>& disposables() const { return m_disposables; }

private:
    std::vector<std::shared_ptr<void>> m_disposables;
};
