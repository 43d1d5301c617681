#pragma once

// Where the settings rows lead, all outside the application. Main thread only.
class SettingsRouterProtocol {
public:
    virtual ~SettingsRouterProtocol() = default;

    virtual void openPrivacyPolicy() = 0;
    virtual void openTermsOfUse() = 0;
    // A new message to the support address, in the mail application.
    virtual void openSupportMail() = 0;
    // The application's write-review page in the store.
    virtual void rateApp() = 0;
};
