/*
 * Configures the shared image loader from an account's credentials: first the session cookie, when
 * the credentials allow one, then the User-Agent header in every case.
 */
#include "Ravensel/Extensions/QVUserAccountImageHandling.h"

#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/UI/ImageLoader.h"

#include <chrono>

namespace ravensel {
namespace {

using outside::quorvanesdk::QVOAuthCredentials;

constexpr std::chrono::seconds kSidMaxAge{31536000};  // 365 days

// Stores the session cookie for the instance host, unless the token or the host is missing.
void addSidCookie(platform::ui::ImageLoader& loader, const QVOAuthCredentials& credentials,
                  const platform::foundation::URL& instanceUrl) {
    const auto token = credentials.accessToken();
    const auto host = instanceUrl.host();
    // Both are optional, and both are checked before the loader is touched, so a missing one
    // leaves its cookies alone.
    if (!token || !host) return;
    loader.setCookie(*host, "sid", *token, kSidMaxAge);
}

}  // namespace

// The instance URL is tested here, the token and the host in addSidCookie; when one is absent only
// the cookie is skipped, and the header is still set.
void setupCustomImageHandling(const outside::quorvanesdk::QVUserAccount& account) {
    const auto loader = platform::ui::ImageLoader::shared();
    const auto& credentials = *account.credentials();
    if (const auto& instanceUrl = credentials.instanceUrl()) addSidCookie(*loader, credentials, *instanceUrl);
    loader->setDefaultHeader("User-Agent", "iOS/" + outside::quorvanesdk::QVDeviceInfo::systemVersion() + " (iPhone)");
}

}  // namespace ravensel
