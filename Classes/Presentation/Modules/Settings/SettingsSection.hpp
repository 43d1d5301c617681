#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsCellModel.hpp"
#include "Kit/Foundation/UUID.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One section of the settings table: its header text (possibly empty) and its rows. Every section
// made gets a fresh identity, so two sections are equal only when one is a copy of the other, even
// when their contents agree. A value; no thread of its own.
class SettingsSection {
public:
    SettingsSection(std::string sectionTitle, std::vector<SettingsCellModel> rows)
        : title(std::move(sectionTitle))
        , list(std::move(rows))
    {
    }

    kit::UUID id;
    std::string title;
    std::vector<SettingsCellModel> list;

    friend bool operator==(const SettingsSection& a, const SettingsSection& b) { return a.id == b.id; }
};

template<>
struct std::hash<SettingsSection> {
    size_t operator()(const SettingsSection& section) const noexcept
    {
        size_t seed = 0;
        for (uint8_t byte : section.id.bytes())
            seed = seed * 131 + byte;
        return seed;
    }
};
