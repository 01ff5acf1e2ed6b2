/*
 * Converts the plugin's records to and from JSON and turns decoded call options into an
 * observability context. The JSON library finds the to_json and from_json overloads by argument
 * type, so decoding the options decodes the nested O11yContext through its own overload. Each
 * decoder checks that it was given an object before it looks up a key.
 */
#include "Corvessa/Module/ModuleManagementRecords.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::decodeOptional;
using platform::foundation::encodeOptional;
using platform::foundation::JSON;

namespace {

// Throws nlohmann::json::type_error unless `json` is an object.
void requireRecordObject(const JSON& json) { static_cast<void>(json.get_ref<const JSON::object_t&>()); }

}  // namespace

std::shared_ptr<const outside::observability::InstrumentationContext> O11yContext::instrumentationContext() const {
    auto context = std::make_shared<outside::observability::InstrumentationContext>();
    context->traceId = rootID.value_or("");
    context->parentActivityId = parentID;
    context->isRootActivitySampled = isRootActivitySampled.value_or(false);
    return context;
}

// Null stands both for missing options and for options without a context. An empty context object
// is different: {"instrumentationContext": {}} gives a real context with an empty trace and no
// sampling.
std::shared_ptr<const outside::observability::InstrumentationContext> callContext(
    const std::optional<ModuleManagementOptions>& options) {
    if (!options || !options->instrumentationContext) return nullptr;
    return options->instrumentationContext->instrumentationContext();
}

void to_json(JSON& json, const ModuleResult& result) {
    json = JSON::object();
    json["status"] = result.status;
    encodeOptional(json, "data", result.data);
}

void from_json(const JSON& json, ModuleResult& result) {
    requireRecordObject(json);
    // A missing "status" throws here; the struct's default of 200 does not stand in for it.
    result.status = json.at("status").get<int>();
    result.data = decodeOptional<std::string>(json, "data");
}

void to_json(JSON& json, const O11yContext& context) {
    // Starting from an object matters when all three members are absent: the result is then {} and
    // not null, which from_json would reject.
    json = JSON::object();
    encodeOptional(json, "rootID", context.rootID);
    encodeOptional(json, "isRootActivitySampled", context.isRootActivitySampled);
    encodeOptional(json, "parentID", context.parentID);
}

void from_json(const JSON& json, O11yContext& context) {
    requireRecordObject(json);
    context.rootID = decodeOptional<std::string>(json, "rootID");
    context.isRootActivitySampled = decodeOptional<bool>(json, "isRootActivitySampled");
    context.parentID = decodeOptional<std::string>(json, "parentID");
}

void to_json(JSON& json, const ModuleManagementOptions& options) {
    json = JSON::object();
    encodeOptional(json, "instrumentationContext", options.instrumentationContext);
}

void from_json(const JSON& json, ModuleManagementOptions& options) {
    requireRecordObject(json);
    options.instrumentationContext = decodeOptional<O11yContext>(json, "instrumentationContext");
}

void to_json(JSON& json, const KnownModules& known) { json = JSON{{"knownModules", known.knownModules}}; }

void from_json(const JSON& json, KnownModules& known) {
    requireRecordObject(json);
    // An empty array is accepted, but a missing key or an element that is not a string throws. The
    // target is assigned only after the whole array has been converted.
    known.knownModules = json.at("knownModules").get<std::vector<std::string>>();
}

}  // namespace corvessa
