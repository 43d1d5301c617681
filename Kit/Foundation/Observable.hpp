#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

// What observe() returns: the observation lasts as long as this token. Tokens of different value
// types share this type, so an owner can keep them in one list.
class ObservationToken {
public:
    virtual ~ObservationToken() = default;
};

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
        std::vector<std::shared_ptr<Observation>> live;
        T delivered = newValue;
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(newValue);
            live = liveObservations();
        }
        for (auto& observation : live) {
            if (!observation->ended.load(std::memory_order_acquire))
                observation->callback(delivered);
        }
    }

    // Starts observing; with `initial` the callback first receives the current value right away.
    [[nodiscard]] std::shared_ptr<ObservationToken> observe(Callback callback, bool initial = false)
    {
        auto observation = std::make_shared<Observation>(std::move(callback));
        auto token = std::make_shared<Token>(observation);
        std::optional<T> current;
        {
            std::lock_guard lock(m_mutex);
            liveObservations(); // prunes ended observations
            m_observations.push_back(observation);
            if (initial)
                current = m_value;
        }
        if (current)
            observation->callback(*current);
        return token;
    }

private:
    struct Observation {
        explicit Observation(Callback c)
            : callback(std::move(c))
        {
        }
        const Callback callback;
        std::atomic<bool> ended { false }; // set when the token goes, on any thread; read by set()
    };

    // Owns the observation; the property holds it weakly. Ending it marks it first, so a delivery
    // already holding it on this thread skips it.
    struct Token final : ObservationToken {
        explicit Token(std::shared_ptr<Observation> o)
            : observation(std::move(o))
        {
        }
        ~Token() override { observation->ended.store(true, std::memory_order_release); }
        std::shared_ptr<Observation> observation;
    };

    // Caller holds m_mutex. Drops the observations whose token is gone and returns the others.
    std::vector<std::shared_ptr<Observation>> liveObservations()
    {
        std::vector<std::shared_ptr<Observation>> live;
        std::erase_if(m_observations, [&](const std::weak_ptr<Observation>& weak) {
            auto strong = weak.lock();
            if (!strong)
                return true;
            live.push_back(std::move(strong));
            return false;
        });
        return live;
    }

    mutable std::mutex m_mutex;
    T m_value {};                                        // guarded by m_mutex
    std::vector<std::weak_ptr<Observation>> m_observations; // guarded by m_mutex
};

}
