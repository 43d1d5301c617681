#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

// What subscribe() and Observable::observe() return: the observation lasts as long as this token.
// Tokens of different kinds share this type, so an owner can keep them in one list.
class ObservationToken {
public:
    virtual ~ObservationToken() = default;
};

// A typed list of observers of one kind of event: how the phone tells the libraries above it
// (Kit UI, Kit Capture, Kit Photos) what happened without knowing them, and what an Observable
// tells its observers.
//
// subscribe() returns a token; the subscription lasts as long as the token (an
// ObservationToken, so an owner keeps tokens of every kind in one list). notify() calls every
// live observer synchronously on the notifying thread, in subscription order. Thread-safe:
// observers may subscribe or drop their token from any thread, also from inside a notification.
// Once a token is gone its observer is not called again, except that a call already running on
// another thread finishes; an observer subscribed during a notification sees the next one.
template<typename Event>
class ObserverList {
public:
    using Observer = std::function<void(const Event&)>;

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    [[nodiscard]] std::shared_ptr<ObservationToken> subscribe(Observer observer)
    {
        auto entry = std::make_shared<Entry>(std::move(observer));
        std::lock_guard lock(m_mutex);
        prune();
        m_entries.push_back(entry);
        return std::make_shared<Token>(std::move(entry));
    }

    void notify(const Event& event)
    {
        std::vector<std::shared_ptr<Entry>> live;
        {
            std::lock_guard lock(m_mutex);
            for (auto& weak : m_entries) {
                if (auto entry = weak.lock())
                    live.push_back(std::move(entry));
            }
        }
        // Outside the lock, so an observer may subscribe, unsubscribe or notify again.
        for (auto& entry : live) {
            if (!entry->ended.load(std::memory_order_acquire))
                entry->observer(event);
        }
    }

    size_t observerCount() const
    {
        std::lock_guard lock(m_mutex);
        size_t count = 0;
        for (auto& weak : m_entries)
            count += weak.expired() ? 0 : 1;
        return count;
    }

    // Forgets every observer (tests, a phone reset); their tokens stay harmless.
    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    struct Entry {
        explicit Entry(Observer o)
            : observer(std::move(o))
        {
        }
        const Observer observer;
        std::atomic<bool> ended { false }; // set when the token goes, on any thread; read by notify()
    };

    // Owns the entry; the list holds it weakly. Marking it ended first makes a notification that
    // already holds the entry skip it.
    struct Token final : ObservationToken {
        explicit Token(std::shared_ptr<Entry> e)
            : entry(std::move(e))
        {
        }
        ~Token() override { entry->ended.store(true, std::memory_order_release); }
        std::shared_ptr<Entry> entry;
    };

    // Caller holds m_mutex.
    void prune()
    {
        std::erase_if(m_entries, [](const std::weak_ptr<Entry>& weak) { return weak.expired(); });
    }

    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<Entry>> m_entries; // guarded by m_mutex; in subscription order
};

}
