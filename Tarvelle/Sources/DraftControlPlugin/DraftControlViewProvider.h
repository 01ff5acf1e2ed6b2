// The draft-control plugin's view provider: "testharness/draftsList", "testharness/draftItemRow",
// "testharness/draftControl" and "testharness/rebootstrap" (exact, case-sensitive). Each rendering of the
// list or the controls makes a new DraftModel. A context without platform API logs "Could not obtain platformAPI." and gives the empty
// view; so does a row without record (no log) and an unknown definition.
//
// Thread safety: stateless; asked on the main thread.
#pragma once

#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"
#include "Tarvelle/Export.h"

namespace tarvelle {

class TARVELLE_EXPORT DraftControlViewProvider : public ravensel::RVLViewProvider {
public:
    static constexpr const char* kLogType = "Tarvelle/DraftControlViewProvider";

    bool canHandle(const std::string& definition) const override;
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ravensel::ComponentContext& componentContext) const override;
};

}  // namespace tarvelle
