/*
 * Checks an object's own entries before descending, so a shallow match beats a deeper one: {"a":
 * {"edges": 1}, "edges": 2} gives 2.
 */
#include "Ravensel/Providers/Parsers/RecursiveValueForKey.h"

namespace ravensel {

const kestrimo::FreeJSONValue* recursiveValueForKey(const kestrimo::FreeJSONObject& object, std::string_view key) {
    if (auto entry = object.find(std::string(key)); entry != object.end()) return &entry->second;
    for (const auto& [name, value] : object) {
        if (const auto* nested = value.objectValue()) {
            if (const auto* found = recursiveValueForKey(*nested, key)) return found;
        }
    }
    return nullptr;
}

}  // namespace ravensel
