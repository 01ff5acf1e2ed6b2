// The record browsing plugin's view provider: "kobjects/list" (the object type list, with a new view model
// over the default providers) and "kobjects/kobject" (one row, for the context's record). A context without
// platform API logs "Could not obtain platformAPI." and gives the empty view, as does a row without record.
//
// Thread safety: stateless; asked on the main thread.
#pragma once

#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"
#include "Tarvelle/Export.h"

namespace tarvelle {

class TARVELLE_EXPORT KObjectsViewProvider : public ravensel::RVLViewProvider {
public:
    static constexpr const char* kListDefinition = "kobjects/list";
    static constexpr const char* kRowDefinition = "kobjects/kobject";
    static constexpr const char* kLogType = "Tarvelle/KObjectsViewProvider";

    // True exactly for the two definitions (case-sensitive).
    bool canHandle(const std::string& definition) const override;
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ravensel::ComponentContext& componentContext) const override;
};

}  // namespace tarvelle
