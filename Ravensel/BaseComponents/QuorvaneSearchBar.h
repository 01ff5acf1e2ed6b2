// A search field look-alike for pages that open a search elsewhere: a rounded grey bar with a magnifying
// glass and the hint. It takes no text; each tap on the hint runs `navigateToPageRef` once.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

#include <functional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSearchBar final : public platform::declarative::Component {
public:
    QuorvaneSearchBar(std::string searchHint, std::function<void()> navigateToPageRef)
        : searchHint(std::move(searchHint)), navigateToPageRef(std::move(navigateToPageRef)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string searchHint;
    const std::function<void()> navigateToPageRef;
};

}  // namespace ravensel
