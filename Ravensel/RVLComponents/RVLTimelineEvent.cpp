/*
 * Turns a node's label and optional icon into a timeline event.
 */
#include "Ravensel/RVLComponents/RVLTimelineEvent.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneTimelineEvent.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLTimelineEvent::body(d::BuildContext&) const {
    // Left non-const so that the text can be moved into the component once it is known to exist.
    auto label = textProperty(model.properties, "label");
    if (!label) return d::empty();
    return d::component<QuorvaneTimelineEvent>(std::move(*label), textProperty(model.properties, "icon"));
}

}  // namespace ravensel
