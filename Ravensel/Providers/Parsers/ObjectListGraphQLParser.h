// The response parser of a plain record list. It finds "edges" at any object depth of the response
// (not inside lists) and makes one ListRecord per edge whose "node" is an object with an "Id" text; other
// edges are skipped. Each requested field gives one text in the row, never an absent entry:
//   a date-time type ("DateTimeValue", "DateValue", "TimeValue"): parseDateTimeValueType;
//   another type ending in "Value": parseValueType, the "displayValue" text, else the "value" text;
//   any other type: the node's member as a text (such as a plain id field).
// A missing or mistyped field gives the empty text. A response without "edges", or whose "edges" is not
// a list of objects, gives nothing; an empty list gives no rows.
//
// Subclasses change how date-time values read (TimedListGraphQLParser).
//
// Thread safety: stateless; any thread.
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/Parsers/GraphQLParsing.h"

#include <string_view>

namespace ravensel {

class RAVENSEL_EXPORT ObjectListGraphQLParser : public GraphQLParsing {
public:
    ObjectListGraphQLParser() = default;

    // True when the type name ends in "Value".
    virtual bool isValueType(std::string_view type) const;
    // True for exactly "DateTimeValue", "DateValue" and "TimeValue".
    virtual bool isDateTimeValue(std::string_view type) const;
    // values[field]'s "displayValue" text, else its "value" text, else the empty text.
    virtual std::string parseValueType(const kestrimo::FreeJSONObject& values, const std::string& field) const;
    // As parseValueType: the formatted display text is preferred.
    virtual std::string parseDateTimeValueType(const kestrimo::FreeJSONObject& values, const std::string& field) const;

    std::optional<std::vector<ListRecord>> parseResponse(
        const kestrimo::FreeJSONObject& response, const std::map<std::string, std::string>& fields) const override;
};

}  // namespace ravensel
