// The adapter of "rvl/card" nodes: a QuorvaneCard around the node's children, rendered through UVMMapper with
// the card's own context (stacked directly under the title, no gap between them).
//   title        the "label" text (required), resolved as a token with the context's bundle id as fallback;
//                without a text "label" the node renders nothing, neither card nor children
//   id           the node's name, else the label as written in the document (before resolution), so the
//                card's identifier is "card_<name>" or "card_<label>"
//   titleColor   getTitleColor of the "titleColor" text; the card's default when absent or not text
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT RVLCard final : public platform::declarative::Component {
public:
    RVLCard(kestrimo::UVMView model, ComponentContext context) : model(std::move(model)), context(std::move(context)) {}

    // colorFromHex of `text`; nothing when there is no text.
    static std::optional<platform::ui::Color> getTitleColor(const std::optional<std::string>& text);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
