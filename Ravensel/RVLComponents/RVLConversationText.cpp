/*
 * Wraps the view model it was given in a QuorvaneConversationText; the node and the context are
 * not read here.
 */
#include "Ravensel/RVLComponents/RVLConversationText.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneConversationText.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLConversationText::body(d::BuildContext&) const {
    return d::component<QuorvaneConversationText>(viewModel);
}

}  // namespace ravensel
