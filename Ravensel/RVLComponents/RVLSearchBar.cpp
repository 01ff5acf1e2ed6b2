/*
 * Turns a search-bar node into a tappable bar; the tap closure built in `body` and
 * `navigateToPageRef` end in the same helper, so both open a page by the same rules.
 */
#include "Ravensel/RVLComponents/RVLSearchBar.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneSearchBar.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/NodeProperties.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

namespace ravensel {

namespace d = platform::declarative;

namespace {

// Opens the destination `pageRef` describes; nothing without text, navigation or destination.
void openPageReference(const std::optional<std::string>& pageRef, const std::shared_ptr<tessaline::PlatformAPI>& api) {
    // The order matters: `api` must be known to be non-null before `navigation()` is called on it.
    if (!pageRef || !api || !api->navigation()) return;
    const auto destination = tessaline::DestinationFactory::create(*pageRef, std::nullopt, {});
    if (!destination) return;
    api->navigation()->go(*destination);
}

}  // namespace

d::Element RVLSearchBar::body(d::BuildContext&) const {
    const auto hint = textProperty(model.properties, "searchHint");
    // Only a missing hint hides the bar. Without a "pageRef" it is still drawn.
    if (!hint) return d::empty();
    // The closure holds its own page reference and platform API pointer, not `this`, so a tap does
    // not depend on this component's lifetime.
    return d::component<QuorvaneSearchBar>(localized(*hint, context.bundleId),
                                           [pageRef = textProperty(model.properties, "pageRef"), api = context.platformAPI] {
                                               openPageReference(pageRef, api);
                                           });
}

void RVLSearchBar::navigateToPageRef() const {
    openPageReference(textProperty(model.properties, "pageRef"), context.platformAPI);
}

}  // namespace ravensel
