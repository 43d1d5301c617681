#pragma once

#include <mutex>
#include <utility>

// A value written on one thread and read on another, too wide for an atomic (a rectangle, a
// shared pointer): every load sees one whole store, never a torn mix of two.
template<typename T>
class SharedValue {
public:
    explicit SharedValue(T value = T {})
        : m_value(std::move(value))
    {
    }

    T load() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    void store(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    // Stores the new value and gives back the one it replaced, in one step.
    T exchange(T value)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_value, value);
        return value;
    }

    // Stores the new value only while the current one equals `expected`; true when it did.
    bool compareExchange(const T& expected, T desired)
    {
        std::lock_guard lock(m_mutex);
        if (!(m_value == expected))
            return false;
        m_value = std::move(desired);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};
