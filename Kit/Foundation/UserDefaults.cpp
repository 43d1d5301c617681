/*
 * Keeps preference keys and their JSON values in one file, writing the whole file again after each
 * change. A Store holds the path, the parsed object and two flags; it loads when constructed,
 * moving an unreadable file aside, and saves after each setter. UserDefaults holds its mutex for
 * every call and reaches the store through store(), which for the standard instance follows the
 * sandbox generation and makes a new store when the preferences path changes. Getters convert
 * between types loosely, so a key written as one type can be read as another.
 */
#include "Kit/Foundation/UserDefaults.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

namespace kit {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Preferences are flat: a key, a value, at most a few lists or dictionaries inside.
constexpr int maximumNesting = 64;

// The deepest nesting of arrays and objects in JSON text, brackets inside strings not counted.
int nestingDepth(std::string_view text)
{
    // Each opening bracket outside strings deepens the count, balanced or not: "[[[" gives 3, and
    // ["[[["] gives 1 since the brackets inside the string are skipped.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash escapes the next character, so an escaped quote does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}

struct UserDefaults::Store {
    explicit Store(fs::path f)
        : file(std::move(f))
    {
        load();
    }

    void load()
    {
        // A missing file is not an error; the store keeps its empty object.
        if (!FileManager::fileExists(file))
            return;
        std::string error;
        auto text = FileManager::contentsOfFile(file, &error);
        std::string problem;
        if (!text) {
            problem = error;
        } else {
            // Refused before parsing: a small file of brackets would otherwise become a tree of
            // millions of nodes, and the next save would write it out again.
            bool tooDeep = nestingDepth(*text) > maximumNesting;
            // parse with exceptions off returns a discarded value on bad input instead of
            // throwing, the same marker used for text that is too deep.
            auto json = tooDeep ? Json(Json::value_t::discarded) : Json::parse(*text, nullptr, false);
            if (tooDeep)
                problem = "nested deeper than " + std::to_string(maximumNesting) + " levels";
            else if (json.is_discarded())
                problem = "not valid JSON";
            else if (!json.is_object())
                problem = "not a JSON object";
            else
                values = std::move(json);
        }
        if (problem.empty())
            return;
        // Keep the bad file where a person can look at it; never write over it unread.
        std::string line = "UserDefaults: unable to read " + file.string() + " (" + problem + "), starting empty";
        auto aside = fs::path(file.string() + ".corrupt");
        // Takes the first free name among ".corrupt", ".corrupt-2" and so on; the search stops at
        // ".corrupt-999".
        for (int n = 2; FileManager::fileExists(aside) && n < 1000; ++n)
            aside = fs::path(file.string() + ".corrupt-" + std::to_string(n));
        std::string moveError;
        if (FileManager::moveItem(file, aside, &moveError)) {
            line += "; the file was kept as " + aside.filename().string();
        } else {
            // The file was not moved, so saving would write over it; saves are turned off and only
            // mark the values unsaved.
            writable = false;
            line += "; it could not be moved aside (" + moveError + "), so changes will not be saved";
        }
        Console::print(line);
    }

    void save()
    {
        if (!writable) {
            unsaved = true;
            return;
        }
        std::string error;
        // dump(-1) writes compact JSON, and error_handler_t::replace writes invalid UTF-8 in
        // strings as replacement characters instead of throwing.
        if (FileManager::writeAtomically(file, values.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", &error)) {
            unsaved = false;
            return;
        }
        if (!unsaved) // one line per run of failures, not one per write
            Console::print("UserDefaults: unable to save " + file.string() + " (" + error + ")");
        unsaved = true;
    }

    const Json* find(std::string_view key) const
    {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &*it;
    }

    fs::path file;
    Json values = Json::object();
    bool writable { true }; // false when an unreadable file could not be moved aside
    bool unsaved { false }; // the file is behind the values
};

namespace {

fs::path standardFile()
{
    auto identifier = Bundle::main().bundleIdentifier().value_or("UserDefaults");
    return Sandbox::preferencesDirectory() / (identifier + ".json");
}

}

UserDefaults& UserDefaults::standard()
{
    // Built once on first call; it makes no store until a getter or setter asks for one.
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_followsSandbox(true)
{
}

UserDefaults::UserDefaults(fs::path file)
    : m_followsSandbox(false)
    , m_store(std::make_unique<Store>(std::move(file)))
{
}

UserDefaults::~UserDefaults() = default;

// Callers hold m_mutex, since this may replace m_store.
UserDefaults::Store& UserDefaults::store() const
{
    if (m_followsSandbox) {
        auto generation = Sandbox::generation();
        if (!m_store || generation != m_sandboxGeneration) {
            auto file = standardFile(); // may resolve the root, which changes the generation
            m_sandboxGeneration = Sandbox::generation();
            // A store, and so a reload from disk, is made again only when the path differs; a new
            // generation with the same path keeps the loaded values.
            if (!m_store || m_store->file != file)
                m_store = std::make_unique<Store>(std::move(file));
        }
    }
    return *m_store;
}

void UserDefaults::setBool(std::string_view key, bool value)
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    // The new value replaces the old one whatever its type, and the whole object is saved at once.
    s.values[std::string(key)] = value;
    s.save();
}

void UserDefaults::setInteger(std::string_view key, int64_t value)
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    s.values[std::string(key)] = value;
    s.save();
}

void UserDefaults::setDouble(std::string_view key, double value)
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    // JSON has no infinity or NaN; such a value would be written as null and read back as 0.
    s.values[std::string(key)] = value;
    s.save();
}

void UserDefaults::setString(std::string_view key, std::string_view value)
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    s.values[std::string(key)] = std::string(value);
    s.save();
}

void UserDefaults::removeObject(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    // Saves only when a key was actually there to remove.
    if (s.values.erase(std::string(key)) > 0)
        s.save();
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto* value = store().find(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string()) {
        // As the platform: "YES", "true" and non-zero numbers are true.
        auto text = value->get<std::string>();
        // Only the first character is tested, so "yes", "True" and "t" are true; any other string
        // goes through strtoll, so "12abc" is true and "abc" false.
        if (!text.empty() && std::string_view("YyTt").find(text[0]) != std::string_view::npos)
            return true;
        return std::strtoll(text.c_str(), nullptr, 10) != 0;
    }
    return false;
}

int64_t UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto* value = store().find(key);
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<int64_t>();
    if (value->is_number_float()) {
        double d = value->get<double>();
        if (std::isnan(d))
            return 0;
        // Values at or past ±9.2e18 saturate, keeping the cast below within int64_t's range of
        // about ±9.22e18.
        if (d >= 9.2e18 || d <= -9.2e18)
            return d > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
        // The cast truncates toward zero: 2.9 gives 2, -2.9 gives -2.
        return static_cast<int64_t>(d);
    }
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string())
        return std::strtoll(value->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto* value = store().find(key);
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string())
        return std::strtod(value->get<std::string>().c_str(), nullptr);
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto* value = store().find(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return value->get<bool>() ? "1" : "0";
    // Numbers come back in JSON form: 3 as "3", 0.5 as "0.5".
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

bool UserDefaults::hasKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return store().find(key) != nullptr;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    auto& s = store();
    // A save is retried only if the last one failed or was held back; the result says whether the
    // file now matches the values, which stays false while saving is turned off.
    if (s.unsaved)
        s.save();
    return !s.unsaved;
}

std::filesystem::path UserDefaults::filePath() const
{
    std::lock_guard lock(m_mutex);
    return store().file;
}

}
