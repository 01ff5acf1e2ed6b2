/*
 * Moves a quick action's parts into place and copies the complete action on request.
 */
#include "Tessaline/QuickAction.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

QuickAction::QuickAction(std::string actionName, platform::foundation::JSON attributes, std::optional<Record> target,
                         std::optional<Org> org, AnyDestination original)
    : actionName_(std::move(actionName)),
      attributes_(std::move(attributes)),
      target_(std::move(target)),
      org_(std::move(org)),
      original_(std::move(original)) {}

// The copy takes target, org and original along and is const, so the setters cannot be called
// through the returned pointer.
std::shared_ptr<const Destination> QuickAction::clone() const { return std::make_shared<const QuickAction>(*this); }

}  // namespace tessaline
