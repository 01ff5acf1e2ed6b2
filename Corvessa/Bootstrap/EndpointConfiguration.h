// The manifest's named server endpoints and the query modifiers every request to them carries.
//
// Coded as {"uris": {key: URI text}, "modifiers": {name: value}}; "modifiers" is optional. Thread
// safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <optional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT EndpointConfiguration {
    // The endpoint keys the runtime uses: the module mapping endpoint ("mapping").
    enum class EndpointID { mapping };

    std::map<std::string, std::string> uris;
    std::optional<std::map<std::string, std::string>> modifiers;

    bool operator==(const EndpointConfiguration&) const = default;

    // The URI text under the id's key, or nothing.
    std::optional<std::string> uri(EndpointID id) const;

    // The uris as "key:value" joined by "|", a line feed, then the modifiers the same way (nothing when
    // there are none).
    std::string description() const;
};

CORVESSA_EXPORT std::string rawValue(EndpointConfiguration::EndpointID id);

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const EndpointConfiguration& configuration);
// The same members in the order written above.
CORVESSA_EXPORT void to_json(platform::foundation::OrderedJSON& json, const EndpointConfiguration& configuration);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, EndpointConfiguration& configuration);

}  // namespace corvessa
