/*
 * Sorts each navigation of the web view into one that loads in place and one that is cancelled,
 * with web pages passed on to native navigation. decidePolicy asks allowUrl before isWebURL,
 * because the runtime's own root page is a web URL too and would otherwise leave the web view.
 */
#include "Nolvaren/Classes/Domain/NolvarenWebViewNavigationDelegate.h"

#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Tessaline/Link.h"
#include "Tessaline/Navigation.h"

namespace nolvaren {

using platform::foundation::URL;
using platform::web::NavigationPolicy;

namespace {

constexpr const char* kBlankPage = "about:blank";

}  // namespace

bool isWebURL(const URL& url) {
    auto scheme = url.scheme();
    // A URL without a scheme equals neither text and so is not a web URL.
    return scheme == "http" || scheme == "https";
}

NolvarenWebViewNavigationDelegate::NolvarenWebViewNavigationDelegate(std::shared_ptr<tessaline::Navigation> navigation,
                                                                     std::optional<URL> instanceURL)
    : navigation_(std::move(navigation)), instanceURL_(std::move(instanceURL)) {}

bool NolvarenWebViewNavigationDelegate::allowUrl(const URL& url) const {
    if (url.absoluteString() == kBlankPage) return true;
    if (!instanceURL_ || !url.isSameOrigin(*instanceURL_)) return false;
    auto path = url.percentEncodedPath();
    return path.empty() || path == "/";
}

NavigationPolicy NolvarenWebViewNavigationDelegate::decidePolicy(const platform::web::NavigationAction& action) {
    // Only an empty text passes here; a text that gave no URL fails both tests below and is
    // cancelled as "unreadable".
    if (action.urlText.empty()) return NavigationPolicy::allow;
    if (action.url && allowUrl(*action.url)) return NavigationPolicy::allow;
    if (action.url && isWebURL(*action.url)) {
        if (navigation_) navigation_->go(tessaline::Link(*action.url, std::nullopt, std::nullopt));
    } else {
        NolvarenLogger::log("Cancelled a web view navigation that native navigation cannot open (scheme: " +
                                (action.url ? action.url->scheme().value_or("none") : std::string("unreadable")) + ").",
                            tessaline::LogLevel::warning);
    }
    return NavigationPolicy::cancel;
}

}  // namespace nolvaren
