// The adapter of "rvl/action" nodes: a QuorvaneAction for the node's "action" ("directions", "scan barcode",
// "take photo", "upload", exactly), whose tap does nothing; any other value, or none, shows nothing.
//
// Thread safety: a value; built on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/QVAction.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string_view>

namespace ravensel {

class RAVENSEL_EXPORT RVLAction final : public platform::declarative::Component {
public:
    explicit RVLAction(kestrimo::UVMView model);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The action of a node's "action" text (exact case, no trimming), or nothing.
    static std::optional<QVAction> stringToQVAction(std::string_view text);

    const kestrimo::UVMView model;
};

}  // namespace ravensel
