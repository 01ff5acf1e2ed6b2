// A static script or style sheet of the page, as the manifest lists it.
//
// Coded as {"type": "text/javascript" | "text/css", "src": URL text}, both required. Equal and hashed over
// both fields. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstddef>
#include <functional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT ResourceMetadata {
    enum class ResourceType { js, css };

    ResourceType type = ResourceType::js;
    // URL text of the resource, absolute or relative to the server base URL.
    std::string source;

    bool operator==(const ResourceMetadata&) const = default;

    // The source, " (", "js" or "css", ")": "a.js (js)".
    std::string description() const;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ResourceMetadata& resource);
// The same members in the order written above.
CORVESSA_EXPORT void to_json(platform::foundation::OrderedJSON& json, const ResourceMetadata& resource);
// Throws nlohmann::json::exception for a missing member, a member of the wrong kind or another media type.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ResourceMetadata& resource);

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::ResourceMetadata> {
    std::size_t operator()(const corvessa::ResourceMetadata& resource) const noexcept;
};
