/*
 * Reads the settings addresses from the bundle's information dictionary.
 */
#include "Classes/Presentation/Modules/Settings/SettingsLinks.hpp"

#include "Kit/Foundation/Bundle.hpp"

SettingsLinks SettingsLinks::fromBundle(const kit::Bundle& bundle)
{
    // A missing key becomes empty text.
    auto text = [&](const char* key) { return bundle.objectForInfoDictionaryKey(key).value_or(""); };
    return { text(privacyPolicyKey), text(termsOfUseKey), text(supportEmailKey), text(appStorePageKey) };
}
