// The debug plugin's view provider: "testharness/cachettl", "testharness/clear_caches", "testharness/netmon"
// and "testharness/pagerefs" (exact, case-sensitive). Each rendering makes a new DebugPluginModel, whose
// clear-caches runs `resetWithoutReload`. A context without platform API logs "Could not obtain
// platformAPI." and gives the empty view; an unknown definition gives the empty view.
//
// Thread safety: holds only the reset; asked on the main thread.
#pragma once

#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"
#include "Tarvelle/Export.h"

#include <functional>

namespace tarvelle {

class TARVELLE_EXPORT DebugViewProvider : public ravensel::RVLViewProvider {
public:
    static constexpr const char* kLogType = "Tarvelle/DebugViewProvider";

    explicit DebugViewProvider(std::function<void()> resetWithoutReload = {})
        : resetWithoutReload_(std::move(resetWithoutReload)) {}

    bool canHandle(const std::string& definition) const override;
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ravensel::ComponentContext& componentContext) const override;

private:
    const std::function<void()> resetWithoutReload_;
};

}  // namespace tarvelle
