/*
 * Compares scalars and converts them to and from JSON by switching on the kind. The kind is the
 * variant's index, so the variant's alternatives must stay in the order of the Kind enumerators.
 * Numbers pass through double both ways, so an integer beyond 2^53 may come back rounded.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteValue.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

bool SQLiteValue::operator==(const SQLiteValue& other) const {
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::string: return stringValue() == other.stringValue();
        case Kind::number: return numberValue() == other.numberValue();
        case Kind::boolean: return booleanValue() == other.booleanValue();
        case Kind::null: return true;
    }
    // The four cases above cover every enumerator; this return serves paths the compiler cannot
    // rule out.
    return false;
}

void to_json(platform::foundation::JSON& json, const SQLiteValue& value) {
    switch (value.kind()) {
        case SQLiteValue::Kind::string: json = value.stringValue(); break;
        case SQLiteValue::Kind::number: json = value.numberValue(); break;
        case SQLiteValue::Kind::boolean: json = value.booleanValue(); break;
        case SQLiteValue::Kind::null: json = nullptr; break;
    }
}

void from_json(const platform::foundation::JSON& json, SQLiteValue& value) {
    if (json.is_boolean()) {
        value = SQLiteValue::boolean(json.get<bool>());
    } else if (json.is_string()) {
        value = SQLiteValue::string(json.get<std::string>());
    } else if (json.is_number()) {
        value = SQLiteValue::number(json.get<double>());
    } else if (json.is_null()) {
        value = SQLiteValue::null();
    } else {
        throw SQLiteValueDecodingError();
    }
}

}  // namespace dastrel
