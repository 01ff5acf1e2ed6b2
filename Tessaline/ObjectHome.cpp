/*
 * Builds an object's home destination, with a matching page reference naming the action "home".
 */
#include "Tessaline/ObjectHome.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

using platform::foundation::JSON;

// The reference reads type_ because the parameter is already moved from; type_ must be declared
// first.
ObjectHome::ObjectHome(std::string type, std::optional<Org> org, AnyDestination original)
    : type_(std::move(type)),
      org_(std::move(org)),
      original_(std::move(original)),
      pageReference_("standard__objectPage", JSON{{"objectApiName", type_}, {"actionName", "home"}}, std::nullopt) {}

std::shared_ptr<const Destination> ObjectHome::clone() const { return std::make_shared<const ObjectHome>(*this); }

}  // namespace tessaline
