#include "Corvessa/Container/ContainerNavigationDelegate.h"

#include "Corvessa/Common/Logger.h"

namespace corvessa {

using platform::foundation::URL;
using platform::web::NavigationPolicy;

namespace {

int effectivePort(const URL& url) {
    if (auto port = url.port()) return *port;
    auto scheme = url.scheme();
    if (scheme == "https") return 443;
    if (scheme == "http") return 80;
    return -1;
}

bool isSameOrigin(const URL& url, const URL& origin) {
    return url.scheme() && url.host() && url.scheme() == origin.scheme() && url.host() == origin.host() &&
           effectivePort(url) == effectivePort(origin);
}

}  // namespace

NavigationPolicy ContainerNavigationDelegate::decidePolicy(const platform::web::NavigationAction& action) {
    if (action.urlText == "about:blank") return NavigationPolicy::allow;
    if (action.url && isSameOrigin(*action.url, instanceOrigin_)) return NavigationPolicy::allow;
    Logger::warning("Navigation cancelled: the address is not of the instance.", Logger::Subsystem::mhc,
                    Logger::Category::unspecified);
    return NavigationPolicy::cancel;
}

}  // namespace corvessa
