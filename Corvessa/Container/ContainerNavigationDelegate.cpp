/*
 * Decides each navigation by two allow rules tried in turn, and logs and cancels whatever passes
 * neither.
 */
#include "Corvessa/Container/ContainerNavigationDelegate.h"

#include "Corvessa/Common/Logger.h"

namespace corvessa {

using platform::web::NavigationPolicy;

NavigationPolicy ContainerNavigationDelegate::decidePolicy(const platform::web::NavigationAction& action) {
    // Compared as text, because "about:blank" has no origin that could match the instance's.
    if (action.urlText == "about:blank") return NavigationPolicy::allow;
    // An action without a parsed URL falls through to the cancel.
    if (action.url && action.url->isSameOrigin(instanceOrigin_)) return NavigationPolicy::allow;
    Logger::warning("Navigation cancelled: the address is not of the instance.", Logger::Subsystem::mhc,
                    Logger::Category::unspecified);
    return NavigationPolicy::cancel;
}

}  // namespace corvessa
