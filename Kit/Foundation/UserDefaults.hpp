#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Small settings that survive launches, as the platform's user defaults. Stored as one JSON object
// in Library/Preferences/<bundle identifier>.json under the sandbox root.
//
// Writes go through: every set or remove replaces the file atomically before it returns, so
// nothing is lost when the process ends, however it ends; synchronize() only retries a write that
// failed. A file that cannot be read or parsed reads as empty and prints one console line, and is
// first moved aside (renamed with a ".corrupt" suffix) so that the next write never destroys it
// unseen; if it cannot be moved aside, nothing is written over it and changes stay in memory.
// Missing keys read as false, 0, 0.0 and nothing. Thread-safe.
class UserDefaults {
public:
    // The store of the current sandbox root; after Sandbox::setRoot() it reads the new root's file.
    static UserDefaults& standard();
    // A store over one file (tests, tools).
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, int64_t value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    void removeObject(std::string_view key);

    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    // Writes anything a failed write left behind; true when the file holds every value.
    bool synchronize();
    std::filesystem::path filePath() const;

private:
    struct Store;
    UserDefaults(); // follows the sandbox root

    // Every member goes through the store under m_mutex; a standard() store first re-binds to the
    // current sandbox root when it changed.
    Store& store() const;

    const bool m_followsSandbox;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Store> m_store; // guarded by m_mutex; replaced when the root changes
    mutable uint64_t m_sandboxGeneration { 0 }; // guarded by m_mutex
};

}
