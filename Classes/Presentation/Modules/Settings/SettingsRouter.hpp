#pragma once

#include "Classes/Presentation/Modules/Settings/SettingsLinks.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsRouterProtocol.hpp"
#include "Classes/Presentation/Routing/BaseRouter.hpp"
#include "Kit/Foundation/URL.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Leads the settings rows outside the application: web pages, the mail application and the store
// open through the application's URL handler, with no options and no completion. An address that
// is not valid makes its row do nothing. Main thread only.
class SettingsRouter final : public BaseRouter, public SettingsRouterProtocol {
public:
    SettingsRouter(std::shared_ptr<ModuleResolver> container, RouterContext context, SettingsLinks links);

    void openPrivacyPolicy() override;
    void openTermsOfUse() override;
    void openSupportMail() override;
    void rateApp() override;

    const SettingsLinks& links() const { return m_links; }

    // The store page with its query replaced by "action=write-review" (a fragment stays).
    static std::optional<kit::URL> writeReviewURL(std::string_view storePage);

private:
    static void openWebPage(std::string_view address);

    SettingsLinks m_links;
};
