/*
 * Drives the settings screen. attachView gives the view two closures. When the view loads, the
 * presenter configures it and hands over the sections from makeItems. Row taps are matched by
 * their position to the router's operations.
 */
#include "Classes/Presentation/Modules/Settings/SettingsPresenter.hpp"

#include "Classes/Presentation/Modules/Settings/SettingsLinks.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"

#include <utility>

SettingsPresenter::SettingsPresenter(std::shared_ptr<SettingsInteractorProtocol> interactor, std::shared_ptr<SettingsRouterProtocol> router, const kit::Bundle& bundle)
    : m_interactor(std::move(interactor))
    , m_router(std::move(router))
    , m_bundle(bundle)
{
}

void SettingsPresenter::attachView(const std::shared_ptr<SettingsViewInput>& view)
{
    // A null view also replaces the previous one, leaving the presenter with no view.
    m_view = view;
    if (!view)
        return;
    // The closures hold the presenter weakly, so once the presenter is gone a stored closure does
    // nothing.
    view->setOnViewDidLoad([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->handleViewDidLoad();
    });
    view->setOnSelectItem([weak = weak_from_this()](const kit::IndexPath& indexPath) {
        if (auto self = weak.lock())
            self->handleSelection(indexPath);
    });
}

void SettingsPresenter::handleViewDidLoad()
{
    auto view = m_view.lock();
    if (!view)
        return;
    view->configureView();
    view->setNavigationTitle("Settings");
    loadItems();
}

std::vector<SettingsSection> SettingsPresenter::makeItems() const
{
    // A missing version or build key shows unknownVersion ("?").
    auto info = [&](const char* key) { return m_bundle.objectForInfoDictionaryKey(key).value_or(unknownVersion); };
    std::string supportEmail = SettingsLinks::fromBundle(m_bundle).supportEmail;
    // handleSelection relies on this section and row order: General is section 0 and "Rate Us" is
    // section 3.
    return {
        SettingsSection("General",
            {
                { "Privacy Policy", "", true },
                { "Terms of use", "", true },
                { "Support", supportEmail, false },
            }),
        SettingsSection("OUR APPS", { { "", "", false } }),
        SettingsSection("About",
            {
                { "Version", info("CFBundleShortVersionString"), false },
                { "Build", info("CFBundleVersion"), false },
            }),
        SettingsSection("", { { "Rate Us", "", false } }),
    };
}

void SettingsPresenter::loadItems()
{
    auto items = makeItems();
    if (auto view = m_view.lock()) {
        view->setItems(std::move(items));
        view->reloadTable();
    }
}

void SettingsPresenter::handleSelection(const kit::IndexPath& indexPath)
{
    // For example, tapping section 2, row 0 ("Version") matches none of the pairs and only prints
    // "nothing".
    const std::pair<int, int> row { indexPath.section(), indexPath.row() };
    if (row == std::pair(0, 0))
        m_router->openPrivacyPolicy();
    else if (row == std::pair(0, 1))
        m_router->openTermsOfUse();
    else if (row == std::pair(0, 2))
        m_router->openSupportMail();
    else if (row == std::pair(3, 0))
        m_router->rateApp();
    else
        kit::Console::print("nothing");
}
