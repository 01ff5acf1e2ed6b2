/*
 * Builds a prefetch configuration and turns its worker-facing part into JSON; the two handlers
 * stay on this side and are not written.
 */
#include "Corvessa/Prefetch/PrefetchConfig.h"

#include "Corvessa/Instrumentation/ObservabilityContextConversion.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using platform::foundation::JSON;

// The parameters share the members' names, so each std::move in the initialiser list takes from
// the parameter, not the member.
PrefetchConfig::PrefetchConfig(StateHandler onStateChanged, AddressHandler onAddressProcessed, unsigned maxConcurrent,
                               std::optional<outside::observability::InstrumentationContext> instrumentationContext,
                               bool highVolumePriming)
    : onStateChanged(std::move(onStateChanged)),
      onAddressProcessed(std::move(onAddressProcessed)),
      maxConcurrent(maxConcurrent),
      instrumentationContext(std::move(instrumentationContext)),
      highVolumePriming(highVolumePriming) {}

JSON PrefetchConfig::workerJSON(const std::optional<Locale>& additionalLocale) const {
    JSON json{{"maxConcurrent", maxConcurrent},
              {"highVolumePriming", highVolumePriming},
              {"usePhaseGrouping", usePhaseGrouping},
              {"usePromisifiedHold", usePromisifiedHold}};
    // Tests the converted context, not the member, so the key is left out whenever the conversion
    // yields nothing.
    if (auto context = observabilityContext(instrumentationContext)) json["observabilityContext"] = *context;
    if (additionalLocale) json["additionalLocale"] = additionalLocale->urlFragment();
    return json;
}

}  // namespace corvessa
