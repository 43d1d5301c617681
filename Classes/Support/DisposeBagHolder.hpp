#pragma once

#include <memory>

class DisposeBag;

// Something that owns a dispose bag, fixed for its whole life.
class DisposeBagHolder {
public:
    virtual ~DisposeBagHolder() = default;
    virtual const std::shared_ptr<DisposeBag>& disposeBag() const = 0;
};
