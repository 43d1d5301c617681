/*
 * Opens the settings links outside the app through the shared application's URL handler. Each
 * address comes from the SettingsLinks given at construction. An address that does not parse as a
 * URL opens nothing.
 */
#include "Classes/Presentation/Modules/Settings/SettingsRouter.hpp"

#include "Kit/UI/Application/Application.hpp"

#include <algorithm>

SettingsRouter::SettingsRouter(std::shared_ptr<ModuleResolver> container, RouterContext context, SettingsLinks links)
    : BaseRouter(std::move(container), std::move(context))
    , m_links(std::move(links))
{
}

void SettingsRouter::openPrivacyPolicy()
{
    openWebPage(m_links.privacyPolicy);
}

void SettingsRouter::openTermsOfUse()
{
    openWebPage(m_links.termsOfUse);
}

void SettingsRouter::openSupportMail()
{
    // An empty address would make "mailto:" alone, a valid address of no one.
    if (m_links.supportEmail.empty())
        return;
    // An address such as "help" becomes "mailto:help".
    openWebPage("mailto:" + m_links.supportEmail);
}

void SettingsRouter::rateApp()
{
    // A store page that does not parse gives no URL, so nothing opens.
    if (auto url = writeReviewURL(m_links.appStorePage))
        kit::Application::shared().openURL(*url);
}

std::optional<kit::URL> SettingsRouter::writeReviewURL(std::string_view storePage)
{
    auto page = kit::URL::fromString(storePage);
    if (!page)
        return std::nullopt;
    const std::string& text = page->absoluteString();
    // When there is no '#', find returns npos, which min clamps to the text's length. A missing
    // '?' likewise clamps to the fragment's start.
    size_t fragment = std::min(text.find('#'), text.size());
    size_t query = std::min(text.find('?'), fragment);
    // For example, "a/b?x=1#c" becomes "a/b?action=write-review#c", and "a/b" becomes
    // "a/b?action=write-review".
    return kit::URL::fromString(text.substr(0, query) + "?action=write-review" + text.substr(fragment));
}

void SettingsRouter::openWebPage(std::string_view address)
{
    if (auto url = kit::URL::fromString(address))
        kit::Application::shared().openURL(*url);
}
