// The adapter of "rvl/searchBar" nodes: a QuorvaneSearchBar whose hint is the node's "searchHint" text
// (a token resolved with the context's bundle id as fallback); without a text "searchHint" it draws
// nothing. A tap opens the page reference JSON text of "pageRef" through the platform API's navigation,
// and does nothing when "pageRef" is no text, navigation is missing or the text describes no destination.
//
// Thread safety: a value; its body and tap run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLSearchBar final : public platform::declarative::Component {
public:
    RVLSearchBar(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The tap.
    void navigateToPageRef() const;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
