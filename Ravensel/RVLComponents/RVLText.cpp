/*
 * Turns a text node into styled text; each style property falls back separately, so one unusable
 * value leaves the others in force.
 */
#include "Ravensel/RVLComponents/RVLText.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneText.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace dcl = platform::declarative;

dcl::Element RVLText::body(dcl::BuildContext&) const {
    const auto& properties = model.properties;
    const auto text = textProperty(properties, "text");
    if (!text) return dcl::empty();
    // The weight has two fallbacks: an absent one takes the default name here, while an unknown
    // one such as "heavy" passes through and becomes regular at the conversion below.
    const auto weight = textProperty(properties, "fontWeight").value_or(std::string(QVFontConstants::defaultWeight));
    return dcl::component<QuorvaneText>(
        localized(*text, context.bundleId),
        integerProperty(properties, "fontSize").value_or(QVFontConstants::defaultSize),
        qvFontWeightFromRawValue(weight).value_or(QVFontWeight::regular),
        textProperty(properties, "color").value_or(std::string(QVFontConstants::defaultColor)));
}

}  // namespace ravensel
