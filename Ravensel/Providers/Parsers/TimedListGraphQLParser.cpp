/*
 * Takes a date-time field's raw text from its wrapper object and never falls back to the display
 * text.
 */
#include "Ravensel/Providers/Parsers/TimedListGraphQLParser.h"

namespace ravensel {

std::string TimedListGraphQLParser::parseDateTimeValueType(const kestrimo::FreeJSONObject& values,
                                                           const std::string& field) const {
    auto entry = values.find(field);
    // A field holding a bare text instead of a wrapper object also ends here.
    if (entry == values.end() || entry->second.objectValue() == nullptr) return {};
    const auto& wrapper = *entry->second.objectValue();
    auto value = wrapper.find("value");
    if (value == wrapper.end() || value->second.stringValue() == nullptr) return {};
    return *value->second.stringValue();
}

}  // namespace ravensel
