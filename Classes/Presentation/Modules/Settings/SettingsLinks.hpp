#pragma once

#include <string>

namespace kit {
class Bundle;
}

// The addresses the settings screen leads to, from the bundle's information dictionary (the
// application's configuration, compiled into its bundle). A missing key reads as empty text, which
// is no valid address, so its row does nothing. A value; thread-safe.
struct SettingsLinks {
    static constexpr const char* privacyPolicyKey = "DuvikPrivacyPolicyURL";
    static constexpr const char* termsOfUseKey = "DuvikTermsOfUseURL";
    static constexpr const char* supportEmailKey = "DuvikSupportEmail";
    static constexpr const char* appStorePageKey = "DuvikAppStorePageURL";

    std::string privacyPolicy;
    std::string termsOfUse;
    std::string supportEmail;
    std::string appStorePage;

    static SettingsLinks fromBundle(const kit::Bundle& bundle);
};
