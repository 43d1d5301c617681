#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsInteractorProtocol.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsModuleInput.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsRouterProtocol.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsSection.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsViewInput.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <memory>
#include <vector>

namespace kit {
class Bundle;
}

// Fills the settings screen and turns its row taps into the router's operations. It keeps its
// interactor and router, and its view only weakly: the view's dispose bag keeps it. The bundle
// gives the version, the build and the support address; it outlives the presenter (the main
// bundle lives as long as the process). Main thread only.
class SettingsPresenter final : public SettingsModuleInput, public std::enable_shared_from_this<SettingsPresenter> {
public:
    static constexpr const char* unknownVersion = "?";

    SettingsPresenter(std::shared_ptr<SettingsInteractorProtocol> interactor, std::shared_ptr<SettingsRouterProtocol> router, const kit::Bundle& bundle);

    // Keeps the view weakly and gives it the closures for its loading and its row taps.
    void attachView(const std::shared_ptr<SettingsViewInput>& view);
    void handleViewDidLoad();
    // The table's content, handed to the view.
    void loadItems();
    void handleSelection(const kit::IndexPath& indexPath);

    // The table as it stands for this bundle, every section with a new identity.
    std::vector<SettingsSection> makeItems() const;

    const std::shared_ptr<SettingsInteractorProtocol>& interactor() const { return m_interactor; }
    const std::shared_ptr<SettingsRouterProtocol>& router() const { return m_router; }
    std::shared_ptr<SettingsViewInput> view() const { return m_view.lock(); }

private:
    std::shared_ptr<SettingsInteractorProtocol> m_interactor;
    std::shared_ptr<SettingsRouterProtocol> m_router;
    std::weak_ptr<SettingsViewInput> m_view;
    const kit::Bundle& m_bundle;
};
