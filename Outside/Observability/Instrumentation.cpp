/*
 * Records errors as ordinary events, so an implementation that provides only recordEvent handles
 * them too.
 */
#include "Outside/Observability/Instrumentation.h"

#include "Outside/Observability/Schemas/Qv_Instrumentation_Error.pb.h"

namespace outside::observability {

void Instrumentation::recordError(const std::string& message, const InstrumentationOptions& options) {
    Qv_Instrumentation_Error record;
    record.set_message(message);
    recordEvent(record, options);
}

void Instrumentation::recordError(const platform::foundation::Error& error, const InstrumentationOptions& options) {
    // This goes through the virtual text overload, so an override of that one also receives these
    // errors.
    recordError(error.description(), options);
}

}  // namespace outside::observability
