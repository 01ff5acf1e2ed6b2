// The runtime's page reference: the page type, its attributes and its state, both maps of text to text.
//
// Coded as an object with exactly the keys "type", "attributes" and "state", all three always written.
// Decoding is strict: "type" must be a text and "attributes" and "state" must both be present and be
// objects whose values are all texts; other members are ignored.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <string>
#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT PageRef {
    std::string type;
    std::map<std::string, std::string> attributes;
    std::map<std::string, std::string> state;

    bool operator==(const PageRef&) const = default;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const PageRef& pageRef);
// Throws nlohmann::json::exception when `json` is no object, a member is missing or one is of another kind.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, PageRef& pageRef);

// The compact JSON text of `pageRefs` as an array, written without building the JSON value first: the text
// JSON(pageRefs).dump() gives. Throws nlohmann::json::exception as that does when a text is not UTF-8.
CORVESSA_EXPORT std::string pageRefsJSONText(const std::vector<PageRef>& pageRefs);

}  // namespace corvessa
