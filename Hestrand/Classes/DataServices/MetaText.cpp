/*
 * Builds row filters from wanted metadata pairs and renders metadata as text in the map's key
 * order.
 */
#include "Hestrand/Classes/DataServices/MetaText.h"

#include "Tessaline/Row.h"

namespace hestrand {

tessaline::Query::Filter metaEquals(std::map<std::string, std::string> wanted) {
    return [wanted = std::move(wanted)](const tessaline::Row& row) {
        // An empty wanted map leaves nothing to compare, so the filter then accepts every row.
        for (const auto& [key, value] : wanted) {
            const auto found = row.meta().find(key);
            if (found == row.meta().end() || found->second != value) return false;
        }
        return true;
    };
}

std::string metaText(const std::map<std::string, std::string>& meta) {
    if (meta.empty()) return "[:]";
    std::string text = "[";
    for (const auto& [key, value] : meta) {
        // A length above 1 means an entry already follows the opening bracket.
        if (text.size() > 1) text += ", ";
        text += "\"" + key + "\": \"" + value + "\"";
    }
    return text + "]";
}

}  // namespace hestrand
