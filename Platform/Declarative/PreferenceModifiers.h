// The modifiers behind preferences (PreferenceKey.h), with the key's type erased.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"

#include <functional>
#include <typeindex>

namespace platform::declarative {

// A value reported under the key `key`.
struct Preference {
    std::type_index key;
    AnyValue value{};
};

// Watches the key `key` below (and on) its element: the values reduced in tree order, from the key's
// default value.
struct OnPreferenceChange {
    std::type_index key;
    std::function<AnyValue()> defaultValue;
    std::function<void(AnyValue& accumulated, const AnyValue& next)> reduce;
    std::function<void(const AnyValue& value)> action;
};

}  // namespace platform::declarative
