// The adapter of "rvl/recordRow" nodes, the row template of record lists: a QuorvaneRecordRow of the
// context's record, with the icon unless the node's "displayIcon" is the boolean false. A tap opens the
// record (a Record destination of its id and object type) through the platform API's navigation; the
// row's height goes to the context's list view model (`rowHeight`, a plain value: the write starts no
// render). Without a record in the context it draws nothing and reports no height; every other missing
// piece (record id, platform API, navigation, view model) makes its step a silent no-op.
//
// Two values have the same inputs when their nodes are the same node and their contexts are equal (the
// record's values included): a list that makes a row again for the same record keeps what it built.
//
// Thread safety: a value; its body and tap run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLRecordRow final : public platform::declarative::Component {
public:
    RVLRecordRow(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    bool hasSameInputs(const platform::declarative::Component& previous) const override;

    // The tap: goes to the record's page; nothing for a placeholder record or without navigation.
    void navigateToDestination() const;
    // Stores `height` as the list view model's row height, when the context has a view model.
    void setRowHeight(double height) const;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
