/*
 * Draws a QuorvaneDivider with no inputs, so each node of this kind gives the same element.
 */
#include "Ravensel/RVLComponents/RVLDivider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneDivider.h"

namespace ravensel {

platform::declarative::Element RVLDivider::body(platform::declarative::BuildContext&) const {
    return platform::declarative::component<QuorvaneDivider>();
}

}  // namespace ravensel
