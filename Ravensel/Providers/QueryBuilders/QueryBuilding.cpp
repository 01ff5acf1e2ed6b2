/*
 * Copies the filter and the ordering out of a list node's properties. An unusable ordering is
 * reported as absent, so that a builder can put its own default in place.
 */
#include "Ravensel/Providers/QueryBuilders/QueryBuilding.h"

namespace ravensel {

using kestrimo::FreeJSONObject;

std::optional<QueryBuilding::OrderByClause> orderByProperty(const FreeJSONObject& properties) {
    auto member = properties.find("orderBy");
    if (member == properties.end() || member->second.arrayValue() == nullptr) return std::nullopt;
    QueryBuilding::OrderByClause clause;
    for (const auto& element : *member->second.arrayValue()) {
        const auto* term = element.objectValue();
        // One bad term drops the whole ordering: [{"Name": "ASC"}, 5] gives nothing, not a clause
        // with Name alone.
        if (term == nullptr) return std::nullopt;
        std::map<std::string, std::string> entry;
        for (const auto& [field, direction] : *term) {
            if (direction.stringValue() == nullptr) return std::nullopt;
            entry.emplace(field, *direction.stringValue());
        }
        clause.push_back(std::move(entry));
    }
    // An empty list gives a present but empty clause, which keeps the builders' defaults out.
    return clause;
}

FreeJSONObject whereProperty(const FreeJSONObject& properties) {
    auto member = properties.find("where");
    if (member == properties.end() || member->second.objectValue() == nullptr) return {};
    return *member->second.objectValue();
}

}  // namespace ravensel
