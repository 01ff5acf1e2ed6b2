// The adapter of "rvl/timelineEvent" nodes: a QuorvaneTimelineEvent of the node's "label" text and its
// "icon" text (none when it is not text); nothing without a text "label".
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLTimelineEvent final : public platform::declarative::Component {
public:
    RVLTimelineEvent(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
