// The server form of a compact layout's contents: a field item is a label and layout components; a
// component names a field (`value`), may carry the field's details and may hold nested components.
// Read only from the platform's answer; the compact layout model flattens it into CompactLayoutField.
//
// JSON: a field item needs "label" and "layoutComponents"; a component needs "value" and may have
// "details" and "components"; details need "referenceTo" (array), "type", "label", "htmlFormatted" and
// may have "relationshipName".
//
// Thread safety: value types.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace hestrand {

struct HESTRAND_EXPORT LayoutComponentDetails {
    std::optional<std::string> relationshipName;
    std::vector<std::string> referenceTo;
    std::string type;
    std::string label;
    bool htmlFormatted = false;
};

struct HESTRAND_EXPORT LayoutComponent {
    std::string value;
    std::optional<LayoutComponentDetails> details;
    std::optional<std::vector<LayoutComponent>> components;
};

struct HESTRAND_EXPORT FieldItem {
    std::string label;
    std::vector<LayoutComponent> layoutComponents;
};

HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, LayoutComponentDetails& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, LayoutComponent& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, FieldItem& value);

}  // namespace hestrand
