/*
 * Draws a titled card around a node's children: body takes the label, resolves it for the title
 * and passes a builder that renders the children through UVMMapper.
 */
#include "Ravensel/RVLComponents/RVLCard.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneCard.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Mapper/UVMMapper.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

std::optional<ui::Color> RVLCard::getTitleColor(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return colorFromHex(*text);
}

dcl::Element RVLCard::body(dcl::BuildContext&) const {
    const auto label = textProperty(model.properties, "label");
    if (!label) return dcl::empty();
    // The identifier falls back to the raw label, not the localized title. The builder reads model
    // and context through this, so the card value must be alive when it runs.
    return dcl::component<QuorvaneCard>(localized(*label, context.bundleId), model.name.value_or(*label),
                                        getTitleColor(textProperty(model.properties, "titleColor")),
                                        [this] { return dcl::component<UVMMapper>(model, context); });
}

}  // namespace ravensel
