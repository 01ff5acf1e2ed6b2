// Preferences: values that elements report upward, reduced for whoever watches them.
//
// A key is a type K with `using Value = ...` (equality comparable), `static Value defaultValue()` and
// `static void reduce(Value& accumulated, const Value& next)`. `.preference<K>(v)` reports v;
// `.onPreferenceChange<K>(action)` watches its element's subtree (the element itself included, and the
// contents of backgrounds and overlays): after each render pass the host takes the first value reported in
// tree order, reduces each later one into it (defaultValue() when none is reported), and runs the action
// (inside the render, after onChange) when the result differs from the one it last delivered, the default
// at first. Writes the action makes start another pass.
//
// Thread safety: values; any thread. Actions run on the main thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/PreferenceModifiers.h"

#include <functional>
#include <typeindex>
#include <utility>

namespace platform::declarative {

template <class K>
Element& Element::preference(typename K::Value value) & {
    return add(Preference{std::type_index(typeid(K)), AnyValue(std::move(value))});
}

template <class K>
Element&& Element::preference(typename K::Value value) && {
    return std::move(preference<K>(std::move(value)));
}

template <class K>
Element& Element::onPreferenceChange(std::function<void(const typename K::Value&)> action) & {
    using Value = typename K::Value;
    return add(OnPreferenceChange{std::type_index(typeid(K)), [] { return AnyValue(K::defaultValue()); },
                                  [](AnyValue& accumulated, const AnyValue& next) {
                                      const Value* sofar = accumulated.get<Value>();
                                      const Value* added = next.get<Value>();
                                      if (sofar != nullptr && added != nullptr) {
                                          Value value = *sofar;
                                          K::reduce(value, *added);
                                          accumulated = AnyValue(std::move(value));
                                      }
                                  },
                                  [action = std::move(action)](const AnyValue& value) {
                                      if (const Value* typed = value.get<Value>(); typed != nullptr && action) {
                                          action(*typed);
                                      }
                                  }});
}

template <class K>
Element&& Element::onPreferenceChange(std::function<void(const typename K::Value&)> action) && {
    return std::move(onPreferenceChange<K>(std::move(action)));
}

}  // namespace platform::declarative
