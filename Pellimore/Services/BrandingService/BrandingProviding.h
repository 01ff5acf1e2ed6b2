// The branding of an embedding application: it brands the native chrome it is handed and may offer the
// colours of bar buttons. The branding service holds one; nothing in the system implements it.
//
// Thread safety: as the implementation states.
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/BrandingService/BarButtonStyling.h"

#include <any>
#include <memory>

namespace pellimore {

class PELLIMORE_EXPORT BrandingProviding {
public:
    virtual ~BrandingProviding() = default;

    // Brands `element`, the piece of chrome to brand (the app shell passes the navigation bar of its top
    // view controller, or an empty value when there is none).
    virtual void applyBranding(std::any element) = 0;
    // The colours for bar buttons; nothing when the branding has none, and buttons keep their defaults.
    virtual std::shared_ptr<const BarButtonStyling> barButtonStyling() = 0;
};

}  // namespace pellimore
