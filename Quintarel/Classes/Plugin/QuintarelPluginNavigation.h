// The offline plugin's screens: claims the destinations of the three offline page types and builds each
// as a page host over the layout document that ships with the plugin, in a hosting controller to push.
//
// Page types (exact text): "native__packletHome" (the home document, titled by the localized
// "MY_OFFLINE_RECORDS_TITLE"), "native__packletObjectHome" (the object-home document for the attribute
// "objectType", titled by "labelPlural") and "native__packletSearch" (the search document for
// "objectType", untitled). An attribute counts only when it is a text; an absent "objectType" is the
// empty text. A document that cannot be read leaves the page without a layout, which the page host shows
// as its error state.
//
// Thread safety: main thread, where the app shell navigates.
#pragma once

#include "Quintarel/Export.h"
#include "Tessaline/PluginNavigation.h"

#include <memory>

namespace tessaline {
class PlatformAPI;
}

namespace quintarel {

class QUINTAREL_EXPORT QuintarelPluginNavigation final : public tessaline::PluginNavigation {
public:
    explicit QuintarelPluginNavigation(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    // True for a page-reference destination of one of the three offline types; attributes are not read.
    bool canHandle(const tessaline::Destination& destination) override;
    // A new page for every call, to push; nothing for a destination that is no page reference. Another
    // page type gives a page without layout or title.
    std::optional<tessaline::DestinationController> destinationController(
        const tessaline::Destination& destination) override;

    const std::shared_ptr<tessaline::PlatformAPI>& api() const { return api_; }

private:
    const std::shared_ptr<tessaline::PlatformAPI> api_;
};

}  // namespace quintarel
