// The compact layout of one object type: its fields in order, in the flat form that callers see and
// that the cache holds. Reading accepts the flat form ("layoutFields") and, when that does not read,
// the server form ("fieldItems"), which is flattened. Writing writes "objectType" and "layoutFields".
//
// CompactLayoutCacheEntry is one cached layout with its download time ("compactLayout",
// "downloadedTime" as seconds since 2001-01-01). CompactLayoutResults is the whole compactLayouts
// answer: an object whose members, whatever their keys, are layouts (taken in key order).
//
// Thread safety: value types; copies share their fields (see CompactLayoutField).
#pragma once

#include "Hestrand/Classes/Models/CompactLayoutField.h"
#include "Hestrand/Classes/Models/LayoutComponent.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

struct HESTRAND_EXPORT ObjectCompactLayoutInfo {
    std::vector<std::shared_ptr<CompactLayoutField>> layoutFields;
    std::string objectType;

    // Reads either form. Throws nlohmann::json::exception: the "fieldItems" error when neither form reads.
    static ObjectCompactLayoutInfo fromJSON(const platform::foundation::JSON& json);
    platform::foundation::JSON toJSON() const;

    // Fields of `components` in order: a component with details makes one field (labelled `label` when
    // given, else with its detail label) holding the fields of its nested components; a component
    // without details makes nothing, its nested components included.
    static std::vector<std::shared_ptr<CompactLayoutField>> layoutFieldsFor(
        const std::vector<LayoutComponent>& components, const std::optional<std::string>& label);
};

struct HESTRAND_EXPORT CompactLayoutCacheEntry {
    ObjectCompactLayoutInfo compactLayout;
    platform::foundation::Date downloadedTime;

    static CompactLayoutCacheEntry fromJSON(const platform::foundation::JSON& json);
    platform::foundation::JSON toJSON() const;
};

struct HESTRAND_EXPORT CompactLayoutResults {
    std::vector<ObjectCompactLayoutInfo> layouts;

    static CompactLayoutResults fromJSON(const platform::foundation::JSON& json);
};

}  // namespace hestrand
