#include "Ravensel/BaseComponents/QuorvaneDivider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"

namespace ravensel {

namespace dcl = platform::declarative;

dcl::Element QuorvaneDivider::body(dcl::BuildContext&) const {
    return dcl::divider().background(ColorPalette::gray5()).frame({.height = 0.5, .alignment = dcl::Alignment::center});
}

}  // namespace ravensel
