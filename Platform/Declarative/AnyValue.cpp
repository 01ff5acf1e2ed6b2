/*
 * Compares and prints type-erased values through the held object's virtual type(), equals() and
 * address(). Printing matches the exact stored type against a short list and casts the raw address
 * only after a match, so a type off the list falls through to its type name.
 */
#include "Platform/Declarative/AnyValue.h"

#include "Platform/Declarative/Internal/TypeName.h"

#include <cstdint>
#include <sstream>

namespace platform::declarative {

namespace {

// Writes nothing and returns false on a mismatch, so calls can be chained with || until one
// prints.
template <class T>
bool printAs(const std::type_info& type, const void* value, std::ostringstream& out) {
    if (type != typeid(T)) {
        return false;
    }
    out << *static_cast<const T*>(value);
    return true;
}

}  // namespace

AnyValue::AnyValue(const char* text) : AnyValue(std::string(text)) {}

bool AnyValue::operator==(const AnyValue& other) const {
    // With a side empty, the pointers are equal only if both are null.
    if (held_ == nullptr || other.held_ == nullptr) {
        return held_ == other.held_;
    }
    return held_->equals(*other.held_);
}

std::string AnyValue::debugString() const {
    if (held_ == nullptr) {
        return {};
    }
    const std::type_info& type = held_->type();
    const void* value = held_->address();
    // Handled before the stream, which would print 1 or 0.
    if (type == typeid(bool)) {
        return *static_cast<const bool*>(value) ? "true" : "false";
    }
    // Texts are the most common identities; they print as themselves.
    if (type == typeid(std::string)) {
        return *static_cast<const std::string*>(value);
    }
    std::ostringstream out;
    if (printAs<std::string>(type, value, out) || printAs<int>(type, value, out) ||
        printAs<int64_t>(type, value, out) || printAs<uint64_t>(type, value, out) ||
        printAs<unsigned>(type, value, out) || printAs<double>(type, value, out)) {
        return out.str();
    }
    return internal::typeName(type);
}

}  // namespace platform::declarative
