/*
 * Converts a tracing context to and from JSON. The member functions do the work, and the free
 * hooks forward to them, which is how the request codec reaches them for its nested context.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;

JSON ObservabilityContext::toJSON() const {
    // Starting from an object makes a context without members encode as {}; a default JSON value
    // would be null.
    JSON json = JSON::object();
    platform::foundation::encodeOptional(json, "rootId", rootId);
    platform::foundation::encodeOptional(json, "isRootActivitySampled", isRootActivitySampled);
    platform::foundation::encodeOptional(json, "traceId", traceId);
    return json;
}

ObservabilityContext ObservabilityContext::fromJSON(const JSON& json) {
    if (!json.is_object()) throw JSON::type_error::create(302, "ObservabilityContext must be an object", &json);
    ObservabilityContext context;
    context.rootId = platform::foundation::decodeOptional<std::string>(json, "rootId");
    context.isRootActivitySampled = platform::foundation::decodeOptional<bool>(json, "isRootActivitySampled");
    context.traceId = platform::foundation::decodeOptional<std::string>(json, "traceId");
    return context;
}

void to_json(JSON& json, const ObservabilityContext& context) { json = context.toJSON(); }

// The assignment happens only after fromJSON has returned, so a throw leaves context unchanged.
void from_json(const JSON& json, ObservabilityContext& context) { context = ObservabilityContext::fromJSON(json); }

}  // namespace dastrel
