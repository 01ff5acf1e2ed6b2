// The configuration of one prefetch request: the handlers that receive the run's state and each processed
// page reference, the largest number of page references primed at once, the instrumentation context the
// run is recorded under, and the worker's switches (`usePhaseGrouping` and `usePromisifiedHold` are on).
//
// The handlers are optional; the prefetch service calls them on its own delivery queue, in order.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Prefetch/AddressStatus.h"
#include "Corvessa/Prefetch/PrefetchStatus.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/JSONFwd.h"

#include <functional>
#include <optional>

namespace corvessa {

struct CORVESSA_EXPORT PrefetchConfig {
    using StateHandler = std::function<void(const PrefetchStatus&)>;
    using AddressHandler = std::function<void(const AddressStatus&)>;

    PrefetchConfig(StateHandler onStateChanged, AddressHandler onAddressProcessed, unsigned maxConcurrent,
                   std::optional<outside::observability::InstrumentationContext> instrumentationContext,
                   bool highVolumePriming);

    StateHandler onStateChanged;
    AddressHandler onAddressProcessed;
    unsigned maxConcurrent;
    std::optional<outside::observability::InstrumentationContext> instrumentationContext;
    bool highVolumePriming;
    bool usePhaseGrouping = true;
    bool usePromisifiedHold = true;

    // The object the worker's prefetch function receives: "maxConcurrent", "highVolumePriming",
    // "usePhaseGrouping", "usePromisifiedHold", then "observabilityContext" (the converted context) only
    // with a context and "additionalLocale" (its URL form, "fr-fr") only with an extra locale.
    platform::foundation::JSON workerJSON(const std::optional<Locale>& additionalLocale) const;
};

}  // namespace corvessa
