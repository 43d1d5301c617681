#pragma once

#include <cstddef>
#include <functional>
#include <string>

// One row of the settings table: its text, the detail at its right, and whether it shows the
// disclosure chevron. A value; compared and hashed by all three fields.
struct SettingsCellModel {
    std::string title;
    std::string detailTitle;
    bool disclosure = false;

    friend bool operator==(const SettingsCellModel&, const SettingsCellModel&) = default;
};

template<>
struct std::hash<SettingsCellModel> {
    size_t operator()(const SettingsCellModel& model) const noexcept
    {
        size_t seed = std::hash<std::string>()(model.title);
        seed = seed * 31 + std::hash<std::string>()(model.detailTitle);
        return seed * 31 + std::hash<bool>()(model.disclosure);
    }
};
