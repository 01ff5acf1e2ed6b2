// Receives a hybrid page's navigation requests ("Navigation" "navigate", "back", "dismiss") for the
// view controller that shows the page.
//
// Thread safety: called on the main queue.
#pragma once

#include "Corvessa/Export.h"

#include <string>

namespace corvessa {

class HybridViewController;

class CORVESSA_EXPORT HybridViewNavigationDelegate {
public:
    virtual ~HybridViewNavigationDelegate() = default;

    // `pageReference` is the page's JSON text, handed on as it came.
    virtual void navigate(HybridViewController& viewController, const std::string& pageReference, bool replace) = 0;
    virtual void back(HybridViewController& viewController) = 0;
    // Dismisses the controller's presenting view controller, animated.
    virtual void dismiss(HybridViewController& viewController);
};

}  // namespace corvessa
