#pragma once

#include <memory>

// Keeps objects alive as long as the bag: add() takes any object and holds it strongly until the
// bag goes away. Nothing is ever taken out.
class DisposeBag {
public:
    virtual ~DisposeBag() = default;
    virtual void add(std::shared_ptr<void> object) = 0;
};
