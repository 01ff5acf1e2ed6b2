/*
 * Forwards change announcements through a subject that stores none of them, so an observer that
 * subscribes late misses earlier ones.
 */
#include "Platform/Reactive/ObservableObject.h"

namespace platform::reactive {

ObservableObject::ObservableObject() = default;

ObservableObject::~ObservableObject() = default;

Publisher<std::monostate> ObservableObject::objectWillChange() const { return willChange_.publisher(); }

void ObservableObject::sendObjectWillChange() { willChange_.send(std::monostate{}); }

}  // namespace platform::reactive
