#include "Kit/Photos/PhotoLibrary.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"

namespace kit {

AuthorizationStatus PhotoLibrary::authorizationStatus()
{
    return Phone::shared().privacyStore()->authorizationStatus(PrivacyService::photoLibrary);
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus status)> handler)
{
    Phone::shared().privacyStore()->requestAuthorization(PrivacyService::photoLibrary, std::move(handler));
}

}
