// One SQL scalar as it crosses the store's bridge: text, a floating-point number, a Boolean or null.
//
// JSON form: a bare string, number, boolean or null. Decoding tries Boolean, text, number, then null;
// anything else fails with SQLiteValueDecodingError. Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <string>
#include <variant>

namespace dastrel {

class DASTREL_EXPORT SQLiteValue {
public:
    enum class Kind { string, number, boolean, null };

    SQLiteValue() = default;  // null
    static SQLiteValue string(std::string text) { return SQLiteValue(std::move(text)); }
    static SQLiteValue number(double value) { return SQLiteValue(value); }
    static SQLiteValue boolean(bool value) { return SQLiteValue(value); }
    static SQLiteValue null() { return SQLiteValue(); }

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    // REQUIRES: the matching kind.
    const std::string& stringValue() const { return std::get<std::string>(payload_); }
    double numberValue() const { return std::get<double>(payload_); }
    bool booleanValue() const { return std::get<bool>(payload_); }

    // Same kind and equal payload; numbers compare as floating point, so NaN is unequal to itself.
    bool operator==(const SQLiteValue& other) const;

private:
    explicit SQLiteValue(std::string text) : payload_(std::move(text)) {}
    explicit SQLiteValue(double value) : payload_(value) {}
    explicit SQLiteValue(bool value) : payload_(value) {}

    std::variant<std::string, double, bool, std::monostate> payload_{std::monostate{}};
};

class DASTREL_EXPORT SQLiteValueDecodingError : public platform::foundation::Error {
public:
    std::string description() const override { return "SQLiteValue.DecodingError"; }
};

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const SQLiteValue& value);
// Throws SQLiteValueDecodingError for an array or an object.
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, SQLiteValue& value);

}  // namespace dastrel
