// A type-erased value with equality: the values that onChange compares and that explicit ids are made of.
//
// Copies share the held value, which never changes. Two values are equal when they hold the same type and
// the held values compare equal; two empty values are equal.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Export.h"

#include <concepts>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace platform::declarative {

class PLATFORM_DECLARATIVE_EXPORT AnyValue {
public:
    // The empty value.
    AnyValue() = default;

    template <class T>
    requires std::equality_comparable<T> &&(!std::same_as<std::decay_t<T>, AnyValue>)AnyValue(T value)
        : held_(std::make_shared<const Held<T>>(std::move(value))) {}
    // Text literals are held as std::string, so that "a" equals std::string("a").
    AnyValue(const char* text);

    bool isEmpty() const { return held_ == nullptr; }

    // The held value; null when empty or of another type.
    template <class T>
    const T* get() const {
        if (held_ == nullptr || held_->type() != typeid(T)) {
            return nullptr;
        }
        return &static_cast<const Held<T>*>(held_.get())->value;
    }

    bool operator==(const AnyValue& other) const;

    // Numbers, booleans and texts as written; other types by their type name; "" when empty.
    std::string debugString() const;

private:
    struct Base {
        virtual ~Base() = default;
        virtual const std::type_info& type() const = 0;
        virtual bool equals(const Base& other) const = 0;
        virtual const void* address() const = 0;
    };
    template <class T>
    struct Held final : Base {
        explicit Held(T held) : value(std::move(held)) {}
        const std::type_info& type() const override { return typeid(T); }
        bool equals(const Base& other) const override {
            return other.type() == typeid(T) && static_cast<const Held&>(other).value == value;
        }
        const void* address() const override { return &value; }
        T value;
    };

    std::shared_ptr<const Base> held_;
};

}  // namespace platform::declarative
