// The state of one layout page, owned by whoever shows the page: the layout document, why and how far it
// has loaded, and the instrumentation transaction that the page-view report stops. The owner fetches the
// document, stores it and moves `loadingState`; the page host (RVLRootView) reads the fields and only
// clears `transactionId` when it reports the page view. Writing a published field rebuilds every page view
// that observes the object.
//
// Thread safety: main thread.
#pragma once

#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingContext.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingState.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT RVLRootVM : public platform::reactive::ObservableObject {
public:
    platform::reactive::Published<std::optional<kestrimo::UVMRoot>> uvmRoot{*this, std::nullopt};
    platform::reactive::Published<LoadingState> loadingState{*this, LoadingState::loading};
    // The transaction to stop with the page-view event; cleared by the report.
    std::optional<std::string> transactionId;
    // Why the page is loading: pullToRefresh for a reload started by the gesture.
    LoadingContext loadingContext = LoadingContext::initialLoad;
};

}  // namespace ravensel
