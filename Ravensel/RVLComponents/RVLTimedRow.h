// The adapter of "rvl/timedRow" nodes, the row template of timed lists: a QuorvaneTimedRow of the
// context's record (the node's properties are not read). A tap opens the record through the platform API's
// navigation; the row's height goes to the context's list view model. Without a record it draws nothing
// and reports no height; every other missing piece makes its step a silent no-op.
//
// Thread safety: a value; its body and tap run on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLTimedRow final : public platform::declarative::Component {
public:
    explicit RVLTimedRow(ComponentContext context) : context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The tap: goes to the record's page; nothing for a placeholder record or without navigation.
    void navigateToDestination() const;
    // Stores `height` as the list view model's row height, when the context has a view model.
    void setRowHeight(double height) const;

    const ComponentContext context;
};

}  // namespace ravensel
