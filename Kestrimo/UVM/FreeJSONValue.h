// Arbitrary JSON carried as dynamic values: the settings of a layout node and the fields of records.
//
// A FreeJSONValue holds exactly one of boolean, signed 64-bit integer, double, text, FreeJSONObject,
// FreeJSONArray, null, or a host object. Reading JSON never produces null or a host object: null lets
// code put an explicit JSON null into a value that is written, and a host object (a handler the host
// passes through a component's settings) can be stored but not written (see FreeJSONCoding).
// FreeJSONObject is a map from unique keys to values; FreeJSONArray is an ordered list.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/Export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

namespace kestrimo {

class FreeJSONValue;
using FreeJSONObject = std::map<std::string, FreeJSONValue>;
using FreeJSONArray = std::vector<FreeJSONValue>;

class KESTRIMO_EXPORT FreeJSONValue {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    // An object of the host that has no JSON form (a handler the host hands its components), kept with the
    // type it was stored as, so that a reader can ask for the interface it expects. Equal only to the same
    // object stored as the same type.
    struct HostObject {
        template <class T>
        HostObject(std::shared_ptr<T> stored) : object(std::move(stored)), type(typeid(T)) {}

        // The object when it was stored as a std::shared_ptr<T> (exactly T: a handler stored as its concrete
        // class is not found as its interface), else null.
        template <class T>
        std::shared_ptr<T> as() const {
            return type == std::type_index(typeid(T)) ? std::static_pointer_cast<T>(object) : nullptr;
        }

        std::shared_ptr<void> object;
        std::type_index type;
        bool operator==(const HostObject&) const = default;
    };

    FreeJSONValue() : storage_(Null{}) {}
    FreeJSONValue(bool value) : storage_(value) {}
    FreeJSONValue(int value) : storage_(static_cast<std::int64_t>(value)) {}
    FreeJSONValue(std::int64_t value) : storage_(value) {}
    FreeJSONValue(double value) : storage_(value) {}
    FreeJSONValue(std::string value) : storage_(std::move(value)) {}
    FreeJSONValue(const char* value) : storage_(std::string(value)) {}
    FreeJSONValue(FreeJSONObject value) : storage_(std::move(value)) {}
    FreeJSONValue(FreeJSONArray value) : storage_(std::move(value)) {}
    FreeJSONValue(Null value) : storage_(value) {}
    FreeJSONValue(HostObject value) : storage_(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<Null>(storage_); }
    // Each accessor gives the value when it is of that kind, else nothing (no conversions).
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> intValue() const;
    std::optional<double> doubleValue() const;
    const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
    const FreeJSONObject* objectValue() const { return std::get_if<FreeJSONObject>(&storage_); }
    const FreeJSONArray* arrayValue() const { return std::get_if<FreeJSONArray>(&storage_); }
    const HostObject* hostObject() const { return std::get_if<HostObject>(&storage_); }
    // The object moved out when the value holds one (an empty object stays behind); nothing otherwise.
    std::optional<FreeJSONObject> takeObjectValue() {
        auto* object = std::get_if<FreeJSONObject>(&storage_);
        return object ? std::optional<FreeJSONObject>(std::move(*object)) : std::nullopt;
    }

    bool operator==(const FreeJSONValue&) const = default;

private:
    std::variant<bool, std::int64_t, double, std::string, FreeJSONObject, FreeJSONArray, Null, HostObject> storage_;
};

}  // namespace kestrimo
