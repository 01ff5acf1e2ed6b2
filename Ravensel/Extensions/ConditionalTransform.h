// A conditional view transform: `transform(view)` when `condition` holds, `view` unchanged otherwise.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"

#include <utility>

namespace ravensel {

template <class Transform>
platform::declarative::Element applyIf(platform::declarative::Element view, bool condition, Transform&& transform) {
    if (!condition) return view;
    return std::forward<Transform>(transform)(std::move(view));
}

}  // namespace ravensel
