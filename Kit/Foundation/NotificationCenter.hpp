#pragma once

#include "Kit/Foundation/Notification.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kit {

// The handle addObserver() returns; pass it to removeObserver(). Letting it go does not remove the
// observer: as on the platform, an observer stays until removed, and the design never removes its
// observers (they live as long as the process).
class NotificationObserver {
public:
    explicit NotificationObserver(uint64_t id)
        : m_id(id)
    {
    }
    uint64_t id() const { return m_id; }

private:
    const uint64_t m_id;
};

// Delivers notifications by name. Posting is synchronous: the observers run on the posting thread,
// in the order they were added, before post() returns. Thread-safe: observers may be added or
// removed from any thread, also while a notification is delivered (one added during a delivery
// sees the next post; one removed during a delivery is not called after its removal returned on
// the delivering thread).
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Observes notifications called `name` (empty: every name) posted with `object` (null: any).
    std::shared_ptr<NotificationObserver> addObserver(std::string name, const void* object, Block block);

    // The same with a weak target: `action` is a member function (`&T::handler`, taking the
    // notification) or a closure taking (T&, const Notification&); nothing happens once the target
    // is gone.
    template<typename T, typename Action>
    std::shared_ptr<NotificationObserver> addObserver(std::string name, const void* object, std::weak_ptr<T> target, Action action)
    {
        static_assert(std::is_invocable_v<Action&, T&, const Notification&>, "action takes (T&, const Notification&)");
        return addObserver(std::move(name), object, [target = std::move(target), action = std::move(action)](const Notification& note) {
            if (auto strong = target.lock())
                std::invoke(action, *strong, note);
        });
    }

    void removeObserver(const std::shared_ptr<NotificationObserver>& observer);

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, UserInfo userInfo = {});

    size_t observerCount() const;
    // For tests, so that one test's observers do not see the next test's notifications.
    void removeAllObservers();

private:
    struct Entry {
        uint64_t id;
        std::string name;
        const void* object;
        Block block;
        std::atomic<bool> removed { false }; // set by removeObserver on any thread, read by deliveries
    };

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries; // guarded by m_mutex; in registration order
    uint64_t m_nextId { 1 };                       // guarded by m_mutex
};

}
