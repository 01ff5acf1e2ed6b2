/*
 * Supplies the card's normal body by wrapping the stored stencil value in a component.
 */
#include "Jorvale/Stencil/MobileHomeStencilImageCardBody.h"

#include "Platform/Declarative/Builders.h"

namespace jorvale {

platform::declarative::Element MobileHomeStencilImageCardBody::normalBody() const {
    return platform::declarative::component<MobileHomeStencilImage>(normalBody_);
}

}  // namespace jorvale
