/*
 * Entries live in a registration-ordered vector under one mutex, and each carries an atomic
 * removed flag. post() copies the matching entries' shared pointers under the lock, then calls
 * their blocks outside it, skipping any whose flag was set in the meantime. Removal sets the flag
 * before erasing the entry.
 */
#include "Kit/Foundation/NotificationCenter.hpp"

#include <algorithm>

namespace kit {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // A function-local static, built on first use; the language makes that initialisation
    // thread-safe.
    static NotificationCenter center;
    return center;
}

std::shared_ptr<NotificationObserver> NotificationCenter::addObserver(std::string name, const void* object, Block block)
{
    std::lock_guard lock(m_mutex);
    // Ids start at 1 and only grow, so a stale handle does not match a newer entry.
    auto id = m_nextId++;
    auto entry = std::make_shared<Entry>();
    entry->id = id;
    entry->name = std::move(name);
    entry->object = object;
    entry->block = std::move(block);
    m_entries.push_back(std::move(entry));
    return std::make_shared<NotificationObserver>(id);
}

void NotificationCenter::removeObserver(const std::shared_ptr<NotificationObserver>& observer)
{
    if (!observer)
        return;
    std::shared_ptr<Entry> removed; // its block goes away outside the lock
    std::lock_guard lock(m_mutex);
    // Found by id; a handle already removed, or cleared by removeAllObservers(), finds nothing and
    // is ignored.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& e) { return e->id == observer->id(); });
    if (it == m_entries.end())
        return;
    (*it)->removed.store(true, std::memory_order_release);
    removed = std::move(*it);
    m_entries.erase(it);
}

void NotificationCenter::post(const Notification& notification)
{
    // Deliver from a snapshot, so observers may add and remove observers (themselves included).
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_entries) {
            // An empty observed name matches every name, and a null observed object matches any
            // object.
            if (!entry->name.empty() && entry->name != notification.name)
                continue;
            if (entry->object && entry->object != notification.object)
                continue;
            matching.push_back(entry);
        }
    }
    for (auto& entry : matching) {
        // A delivery whose snapshot was taken before a removal sees the flag here and skips the
        // block.
        if (!entry->removed.load(std::memory_order_acquire))
            entry->block(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo)
{
    post(Notification { std::move(name), object, std::move(userInfo) });
}

void NotificationCenter::removeAllObservers()
{
    std::vector<std::shared_ptr<Entry>> removed; // blocks go away outside the lock
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries)
        entry->removed.store(true, std::memory_order_release);
    // The member is left empty. The old entries die with `removed`, which is declared before the
    // lock and so is destroyed after it is released.
    removed.swap(m_entries);
}

size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}
