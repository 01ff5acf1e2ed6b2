/*
 * Turns two words of a node into a gap, in two stages: both must be present as text, then both
 * must be known words.
 */
#include "Ravensel/RVLComponents/RVLSpacing.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneSpacing.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace dcl = platform::declarative;

dcl::Element RVLSpacing::body(dcl::BuildContext&) const {
    const auto orientationText = textProperty(model.properties, "orientation");
    const auto sizeText = textProperty(model.properties, "size");
    if (!orientationText || !sizeText) return dcl::empty();
    // Both optionals are dereferenced only after the check above. A "size" of "16" is text but no
    // case name, so it stops at the next check.
    const auto orientation = qvSpacingOrientationFromRawValue(*orientationText);
    const auto size = qvSpacingEnumFromString(*sizeText);
    if (!orientation || !size) return dcl::empty();
    return dcl::component<QuorvaneSpacing>(*orientation, *size);
}

}  // namespace ravensel
