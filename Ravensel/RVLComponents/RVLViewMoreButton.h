// The footer under a record list that holds more records than it shows: a divider over a "$rvl_view_more"
// button. A tap wraps a copy of the list node, with "size" 200, in a generated layout (a single container
// under a "generated/view_all" root), writes that layout as the "UEM" state of a "native__mobileHomeBuilder"
// page reference titled with the node's "label", and hands the destination to the navigation. Shown by
// the page host, the layout renders the whole list fullscreen.
//
// Thread safety: a value; built and tapped on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMRoot.h"
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT RVLViewMoreButton final : public platform::declarative::Component {
public:
    RVLViewMoreButton(ComponentContext context, kestrimo::UVMView injectedView);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The tap: navigates to the whole list's page. Without navigation, or when the layout cannot be
    // written, it does nothing.
    void navigateToViewMorePage() const;
    // The generated layout around a copy of `view` whose "size" is 200.
    static kestrimo::UVMRoot buildUvmWithInjected(const kestrimo::UVMView& view);
    // The page reference JSON text of the whole list's page; nothing when the layout cannot be written.
    std::optional<std::string> viewMorePageReference() const;

    const ComponentContext context;
    const kestrimo::UVMView injectedView;
};

}  // namespace ravensel
