// The adapter of "rvl/recordDisplay" nodes: the record display card of the node's record, rebuilt when
// its view model publishes. The view model is made once per node id (an ancestor's rebuild starts no
// second fetch; a newly decoded node starts a new one); a node without a text "recordId" or
// "objectApiName" gets none and draws nothing.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLRecordDisplay final : public platform::declarative::Component {
public:
    RVLRecordDisplay(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
