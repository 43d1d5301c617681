#pragma once

#include <memory>

// Holds an object without keeping it alive: reads as absent once the object is gone.
template<typename T>
class WeakContainer {
public:
    explicit WeakContainer(const std::shared_ptr<T>& value = nullptr)
        : _value(value)
    {
    }

    std::shared_ptr<T> value() const { return _value.lock(); }

private:
    std::weak_ptr<T> _value;
};
