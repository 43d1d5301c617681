#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsSection.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <functional>
#include <string>
#include <vector>

// What the settings presenter asks of its view. Main thread only.
class SettingsViewInput {
public:
    using SelectItem = std::function<void(const kit::IndexPath& indexPath)>;

    virtual ~SettingsViewInput() = default;

    // Runs once, after the view has loaded (the view-controller base's hook).
    virtual void setOnViewDidLoad(std::function<void()> closure) = 0;
    // Runs for each row the user selects; replaces (and releases) the previous closure.
    virtual void setOnSelectItem(SelectItem closure) = 0;

    // The table, the navigation bar and its "Done" button.
    virtual void configureView() = 0;
    virtual void setNavigationTitle(std::string title) = 0;
    virtual void setItems(std::vector<SettingsSection> items) = 0;
    virtual void reloadTable() = 0;
};
