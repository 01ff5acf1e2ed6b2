/*
 * Converts a request context and its priority to and from JSON. Both directions of the priority
 * search one table, so the written and the accepted texts cannot drift apart. Input of the wrong
 * shape is reported by throwing a JSON exception.
 */
#include "Dastrel/Sources/Core/AdapterRequestContext.h"

#include "Platform/Foundation/JSON.h"

#include <array>
#include <utility>

namespace dastrel {

using platform::foundation::JSON;

namespace {

// A new priority needs a row here and a larger count. Without its row it would be written as
// "normal" and its own text would be refused on decode.
constexpr std::array<std::pair<AdapterRequestPriority, const char*>, 3> kPriorities{{
    {AdapterRequestPriority::high, "high"},
    {AdapterRequestPriority::normal, "normal"},
    {AdapterRequestPriority::background, "background"},
}};

}  // namespace

std::string toRawValue(AdapterRequestPriority priority) {
    for (const auto& [value, text] : kPriorities) {
        if (value == priority) return text;
    }
    return "normal";
}

// The comparison is exact: "high" is found, "High" and an empty text are not.
std::optional<AdapterRequestPriority> adapterRequestPriorityFromRawValue(std::string_view text) {
    for (const auto& [value, raw] : kPriorities) {
        if (text == raw) return value;
    }
    return std::nullopt;
}

void to_json(JSON& json, AdapterRequestPriority priority) { json = toRawValue(priority); }

void from_json(const JSON& json, AdapterRequestPriority& priority) {
    // get() throws by itself when the value is not a string, so the check below only meets strings
    // that have no row. `priority` keeps its old value in both cases.
    auto value = adapterRequestPriorityFromRawValue(json.get<std::string>());
    if (!value) throw JSON::other_error::create(501, "unknown AdapterRequestPriority", &json);
    priority = *value;
}

void to_json(JSON& json, const AdapterRequestContext& context) {
    // Set before the fields are added, so a context with no field set is written as {} and not as
    // null, which from_json would refuse.
    json = JSON::object();
    platform::foundation::encodeOptional(json, "cachePolicy", context.cachePolicy);
    platform::foundation::encodeOptional(json, "priority", context.priority);
    platform::foundation::encodeOptional(json, "observabilityContext", context.observabilityContext);
}

void from_json(const JSON& json, AdapterRequestContext& context) {
    if (!json.is_object()) throw JSON::type_error::create(302, "AdapterRequestContext must be an object", &json);
    context.cachePolicy = platform::foundation::decodeOptional<CachePolicy>(json, "cachePolicy");
    context.priority = platform::foundation::decodeOptional<AdapterRequestPriority>(json, "priority");
    context.observabilityContext =
        platform::foundation::decodeOptional<ObservabilityContext>(json, "observabilityContext");
}

}  // namespace dastrel
