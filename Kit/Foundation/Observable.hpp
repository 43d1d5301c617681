#pragma once

#include "Kit/Foundation/ObserverList.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kit {

// A key-value-observable property. set() stores the value and then tells every live observer the
// new value on the setter's thread, in the order they started observing. Thread-safe. Once a
// token is gone its callback is not called again, except that a call already running on another
// thread finishes. Tokens may outlive the property. Values set at once on several threads are each
// stored whole, but their notifications may arrive in another order than the stores.
template<typename T>
class Observable {
public:
    using Callback = std::function<void(const T& newValue)>;

    Observable() = default;
    explicit Observable(T initial)
        : m_value(std::move(initial))
    {
    }
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    T value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    void set(T newValue)
    {
        T delivered = newValue;
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(newValue);
        }
        m_observers.notify(delivered);
    }

    // Starts observing; with `initial` the callback first receives the current value right away.
    [[nodiscard]] std::shared_ptr<ObservationToken> observe(Callback callback, bool initial = false)
    {
        auto first = initial ? std::optional<Callback>(callback) : std::nullopt;
        auto token = m_observers.subscribe(std::move(callback));
        if (first)
            (*first)(value());
        return token;
    }

private:
    mutable std::mutex m_mutex;
    T m_value {}; // guarded by m_mutex
    ObserverList<T> m_observers;
};

}
