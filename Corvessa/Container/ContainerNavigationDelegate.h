// The hybrid container's own navigation policy: the main frame and its sub frames may go to the
// instance origin (any path) and to "about:blank"; every other navigation is cancelled.
//
// The web view holds it weakly; the container keeps it. A host may replace it with a policy of its own;
// the container's load failure reports do not depend on it (RuntimeLoadObserver).
//
// Thread safety: called on the main queue.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/NavigationPolicyDelegate.h"

namespace corvessa {

class CORVESSA_EXPORT ContainerNavigationDelegate : public platform::web::NavigationPolicyDelegate {
public:
    explicit ContainerNavigationDelegate(platform::foundation::URL instanceOrigin)
        : instanceOrigin_(std::move(instanceOrigin)) {}

    platform::web::NavigationPolicy decidePolicy(const platform::web::NavigationAction& action) override;

private:
    platform::foundation::URL instanceOrigin_;
};

}  // namespace corvessa
