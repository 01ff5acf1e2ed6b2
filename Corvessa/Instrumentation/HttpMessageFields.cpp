/*
 * Prepares HTTP values for an activity's message, with 0 standing for a missing query or a
 * negative status.
 */
#include "Corvessa/Instrumentation/HttpMessageFields.h"

#include "Corvessa/Common/LogRedaction.h"
#include "Outside/Observability/GdprSanitizing.h"

namespace corvessa {

std::string sanitizedURLText(std::string_view urlText) {
    return redactSecrets(outside::observability::gdprSanitized(urlText));
}

std::uint32_t queryLength(const platform::foundation::URL& url) {
    const auto query = url.query();
    return query ? static_cast<std::uint32_t>(query->size()) : 0;
}

// The cast alone would turn -1 into 4294967295; here it gives 0, while 404 stays 404.
std::uint32_t statusCodeField(int status) { return status < 0 ? 0 : static_cast<std::uint32_t>(status); }

}  // namespace corvessa
