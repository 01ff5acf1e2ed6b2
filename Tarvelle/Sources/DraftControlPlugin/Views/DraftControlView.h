// The "testharness/draftControl" screen: the queue's start or pause button (pause only while started), a
// delete-all button (disabled while the queue is empty) behind a confirmation sheet, and the draft count.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <memory>

namespace tarvelle {

class DraftModel;

class TARVELLE_EXPORT DraftControlView : public platform::declarative::Component {
public:
    DraftControlView(kestrimo::UVMView model, std::shared_ptr<DraftModel> draftModel)
        : model(std::move(model)), draftModel(std::move(draftModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const std::shared_ptr<DraftModel> draftModel;
};

}  // namespace tarvelle
