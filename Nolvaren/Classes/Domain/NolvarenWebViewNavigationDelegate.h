// The runtime plugin's navigation policy for its hybrid container's web view: the web view may load only
// the runtime's root page (the instance URL's own scheme, host and port at "/" or an empty path) and
// exactly "about:blank". Every other navigation is cancelled; an http or https URL among them is handed
// to the host navigator as a `Link` before the answer, any other scheme (javascript:, file:, data:,
// custom) is only logged, since native navigation opens nothing but web pages.
//
// The web view holds it weakly; the container manager keeps it.
//
// Thread safety: main queue only (the web view asks there).
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/NavigationPolicyDelegate.h"

#include <memory>
#include <optional>

namespace tessaline {
class Navigation;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenWebViewNavigationDelegate : public platform::web::NavigationPolicyDelegate {
public:
    // `instanceURL` is the runtime's instance URL; without one only "about:blank" passes.
    NolvarenWebViewNavigationDelegate(std::shared_ptr<tessaline::Navigation> navigation,
                                      std::optional<platform::foundation::URL> instanceURL);
    NolvarenWebViewNavigationDelegate(const NolvarenWebViewNavigationDelegate&) = delete;
    NolvarenWebViewNavigationDelegate& operator=(const NolvarenWebViewNavigationDelegate&) = delete;

    // Whether the web view may load `url` (see above).
    bool allowUrl(const platform::foundation::URL& url) const;

    // Allows a request without URL and the URLs allowUrl accepts; cancels the rest, after sending an
    // http(s) URL to the navigator as a link.
    platform::web::NavigationPolicy decidePolicy(const platform::web::NavigationAction& action) override;

private:
    const std::shared_ptr<tessaline::Navigation> navigation_;
    const std::optional<platform::foundation::URL> instanceURL_;
};

// Whether native navigation may open `url`: its scheme is http or https.
NOLVAREN_EXPORT bool isWebURL(const platform::foundation::URL& url);

}  // namespace nolvaren
