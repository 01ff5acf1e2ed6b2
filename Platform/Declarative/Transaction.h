// Animation transactions: withAnimation runs changes at once and tags the render they cause with an
// animation, which the host records as its lastAnimation(). Nothing is animated; tests read the record.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/ModifierValues.h"

#include <functional>
#include <optional>

namespace platform::declarative {

// Runs `changes` at once. Every host whose state or observed objects they change records `spec` as the
// animation of the render that follows (Host::lastAnimation()). Nested calls: the innermost spec wins
// while it runs.
PLATFORM_DECLARATIVE_EXPORT void withAnimation(AnimationSpec spec, const std::function<void()>& changes);

namespace internal {
// The animation given to the withAnimation call running now; none outside one.
std::optional<AnimationSpec> currentTransactionAnimation();
}  // namespace internal

}  // namespace platform::declarative
