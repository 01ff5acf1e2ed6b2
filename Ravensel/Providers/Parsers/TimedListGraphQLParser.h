// The response parser of a list of today's items: as ObjectListGraphQLParser, except that a date-time
// field gives its raw "value" text (ISO 8601, which the timed rows format themselves) and ignores
// "displayValue"; the empty text when "value" is not a text.
//
// Thread safety: stateless; any thread.
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"

namespace ravensel {

class RAVENSEL_EXPORT TimedListGraphQLParser : public ObjectListGraphQLParser {
public:
    std::string parseDateTimeValueType(const kestrimo::FreeJSONObject& values, const std::string& field) const override;
};

}  // namespace ravensel
