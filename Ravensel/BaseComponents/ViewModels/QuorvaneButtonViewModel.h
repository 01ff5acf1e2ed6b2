// What a layout button shows and whom it tells about a tap, read once from the button's node and context:
//   id            the node's "id" text (required)
//   name          the node's name
//   label         the node's "label" text (required), resolved as a token with the context's bundle id as
//                 the fallback bundle
//   style         the ButtonType of the "style" text; neutralButton when absent, not text or unknown
//   fixedWidth    "fixedWidth" when it is an integer (a fractional number counts as absent)
//   leadingIcon, trailingIcon  the texts under those keys: image names in the framework's bundle
//   properties    every property of the node, unchanged
//   handler       the RVLButtonHandling in the context's properties under "rvlButtonHandling" (required; the
//                 node's own properties are not searched); held for as long as the view model lives
// Not observable: made once per build of the button adapter, then only read. The fields stay writable.
//
// Thread safety: main thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/BaseComponents/ButtonType.h"
#include "Ravensel/BaseComponents/ViewModels/RVLButtonHandling.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class ComponentContext;

class RAVENSEL_EXPORT QuorvaneButtonViewModel {
public:
    // Throws QuorvaneButtonError(missingRequiredProperty) when "id" or "label" is missing or not text, or the
    // context's properties hold no RVLButtonHandling under "rvlButtonHandling"; nothing is logged.
    QuorvaneButtonViewModel(std::optional<std::string> name, kestrimo::FreeJSONObject properties,
                            const ComponentContext& context);
    QuorvaneButtonViewModel(const QuorvaneButtonViewModel&) = delete;
    QuorvaneButtonViewModel& operator=(const QuorvaneButtonViewModel&) = delete;

    std::string id;
    std::optional<std::string> name;
    std::string label;
    ButtonType style = ButtonType::neutralButton;
    std::optional<std::int64_t> fixedWidth;
    std::optional<std::string> leadingIcon;
    std::optional<std::string> trailingIcon;
    kestrimo::FreeJSONObject properties;
    std::shared_ptr<RVLButtonHandling> handler;
};

}  // namespace ravensel
