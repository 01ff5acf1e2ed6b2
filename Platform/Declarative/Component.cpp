/*
 * Supplies the component defaults: a name from the dynamic type and inputs that never match.
 */
#include "Platform/Declarative/Component.h"

#include "Platform/Declarative/Internal/TypeName.h"

namespace platform::declarative {

std::string Component::debugName() const { return internal::shortTypeName(typeid(*this)); }

bool Component::hasSameInputs(const Component&) const { return false; }

}  // namespace platform::declarative
